// White-box access to the component's private operations and fields, for the engine's tests.
#pragma once

#include "update_engine/model/wu_web_update.h"

namespace wu {

// Each static forwards to the component member of the same name, so tests call private operations
// on any instance without a wrapper object.
struct TwuWebUpdateAccess {
  static void HTTPDownload(TwuWebUpdate& c, const Text& url, const Text& user, const Text& password,
                           bool need_content_length, bool to_file, const Text& file_name) {
    // need_content_length comes before to_file; TransferFixture passes true, true and a file name
    // for file mode, and false, false and an empty name for memory mode.
    c.HTTPDownload(url, user, password, need_content_length, to_file, file_name);
  }
  static std::optional<std::string> FetchBytes(TwuWebUpdate& c, const Text& url, std::size_t max_bytes) {
    return c.FetchBytes(url, max_bytes);
  }
  static void GetInfo(TwuWebUpdate& c) { c.GetInfo(); }
  static void ParseInfo(TwuWebUpdate& c) { c.ParseInfo(); }
  // ExtractContent is static on the component and needs no instance.
  static Text ExtractContent(const Text& line) { return TwuWebUpdate::ExtractContent(line); }
  static bool IsNewVersion(TwuWebUpdate& c) { return c.IsNewVersion(); }
  static void DownloadUpdate(TwuWebUpdate& c) { c.DownloadUpdate(); }
  static void RunUpdate(TwuWebUpdate& c) { c.RunUpdate(); }
  static bool ShowUpdateInfo(TwuWebUpdate& c) { return c.ShowUpdateInfo(); }
  static Text GetTargetFileName(TwuWebUpdate& c) { return c.GetTargetFileName(); }
  static void SplitURL(TwuWebUpdate& c, const Text& url, Text& host, Text& path) {
    c.SplitURL(url, host, path);
  }
  static void DoDownload(TwuWebUpdate& c) { c.DoDownload(); }
  static void DoDownloadError(TwuWebUpdate& c) { c.DoDownloadError(); }

  // Fields.
  static TextLines& Info(TwuWebUpdate& c) { return c.FInfo; }
  // These accessors return references, so a test can set state such as FAborting before an
  // operation as well as read it afterwards.
  static bool& Aborting(TwuWebUpdate& c) { return c.FAborting; }
  static bool& DownloadResult(TwuWebUpdate& c) { return c.FDownloadResult; }
  // FFileSize is signed 32-bit, while the two sizes below are unsigned 32-bit; comparisons between
  // them must mind the types.
  static std::int32_t& FileSize(TwuWebUpdate& c) { return c.FFileSize; }
  static std::uint32_t& DownloadSize(TwuWebUpdate& c) { return c.FDownloadSize; }
  static std::uint32_t& DownloadedSize(TwuWebUpdate& c) { return c.FDownloadedSize; }
  static Text& FileName(TwuWebUpdate& c) { return c.FFileName; }
  static Text& ProductVersion(TwuWebUpdate& c) { return c.FProductVersion; }
  static Text& UpdateURL(TwuWebUpdate& c) { return c.FUpdateURL; }
  static Text& ClientFileName(TwuWebUpdate& c) { return c.FClientFileName; }
  static Text& RedirectionURL(TwuWebUpdate& c) { return c.FRedirectionURL; }
  static Text& Author(TwuWebUpdate& c) { return c.FAuthor; }
  static Text& EMail(TwuWebUpdate& c) { return c.FEMail; }
  static Text& ProductName(TwuWebUpdate& c) { return c.FProductName; }
  static Text& RunParameters(TwuWebUpdate& c) { return c.FRunParameters; }
  static bool& Active(TwuWebUpdate& c) { return c.FActive; }
  // Reports only whether the dialog pointer is set, so it works on a const component.
  static bool DialogMade(const TwuWebUpdate& c) { return c.frm_ShowInfoUpdate != nullptr; }
};

}  // namespace wu
