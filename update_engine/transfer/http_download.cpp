// One transfer of an address into a file or into the information lines.
#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "update_engine/model/wu_web_update.h"
#include "update_engine/platform/file_system.h"
#include "update_engine/platform/http_client.h"
#include "update_engine/text/page_text.h"
#include "update_engine/transfer/content_length.h"
#include "update_engine/transfer/internet_handles.h"

namespace wu {
namespace {

constexpr std::uint32_t kBlockSize = 1025;
constexpr std::uint32_t kLengthBufferBytes = 1024;
// A page read into memory may not grow past this; it is read whole before it is decoded.
constexpr std::size_t kPageLimit = 16 * 1024 * 1024;

struct BadContentLength : std::exception {
  const char* what() const noexcept override { return "Content-Length does not convert"; }
};

}  // namespace

void TwuWebUpdate::HTTPDownload(const Text& URL, const Text& UserName, const Text& Password,
                                bool NeedContentLength, bool ToFile, const Text& FileName) {
  try {
    FAborting = false;
    transfer::InternetHandles handles;
    SendTransferRequest(URL, UserName, Password, handles);
    if (FAborting) {
      handles.CloseHandles();
      FDownloadResult = false;
      return;
    }

    auto length_text = std::make_unique<std::array<char16_t, kLengthBufferBytes / sizeof(char16_t)>>();
    std::uint32_t length = kLengthBufferBytes;
    const bool has_length = platform::HttpQueryContentLength(*handles.request, length_text->data(), length);
    FDownloadResult = has_length;
    if (FAborting) {
      length_text.reset();
      handles.CloseHandles();
      FDownloadResult = false;
      return;
    }

    std::string page;
    if (has_length || !NeedContentLength) {
      if (has_length) {
        const auto size = transfer::ConvertContentLength(length_text->data());
        if (!size) throw BadContentLength();
        FFileSize = *size;
        // Room for the announced page at once: growing by doubling would copy it over and over.
        if (!ToFile && *size > 0)
          page.reserve(std::min<std::size_t>(static_cast<std::size_t>(*size), kPageLimit));
      }
      FDownloadedSize = 0;
      std::unique_ptr<platform::OutputFile> file;
      if (ToFile) file = platform::CreateOutputFile(FileName);

      const BodyEnd end = ReceiveBody(*handles.request, file.get(), page);
      if (end == BodyEnd::kAborted) {
        if (file) file->Close();
        FDownloadResult = false;
        return;
      }
      if (end == BodyEnd::kTooLarge) {
        FDownloadResult = false;
      } else if (ToFile) {
        FDownloadResult = static_cast<std::uint32_t>(FFileSize) == FDownloadedSize;
      } else {
        FDownloadResult = FDownloadedSize != 0;
      }
      if (file) file->Close();
    }

    length_text.reset();
    handles.CloseHandles();
    if (!FDownloadResult) return DoDownloadError();
    if (!ToFile) {
      TextLines lines = PageLines(page);
      FInfo.swap(lines);
    }
  } catch (...) {
    // Ended at once: everything opened has been released on the way out, and no event follows.
    FDownloadResult = false;
  }
}

TwuWebUpdate::BodyEnd TwuWebUpdate::ReceiveBody(platform::HttpRequest& Request, platform::OutputFile* File,
                                                std::string& Page) {
  const auto block = std::make_unique<char[]>(kBlockSize);
  for (;;) {
    if (FAborting) return BodyEnd::kAborted;
    // A file that has already received more than its Content-Length cannot succeed any more.
    if (File != nullptr && std::int64_t{FDownloadedSize} > std::int64_t{FFileSize}) return BodyEnd::kEnded;
    if (!platform::InternetReadFile(Request, block.get(), kBlockSize, FDownloadSize) || FDownloadSize == 0) {
      return BodyEnd::kEnded;
    }
    if (File != nullptr) {
      File->Write(block.get(), FDownloadSize);
    } else {
      if (Page.size() + FDownloadSize > kPageLimit) return BodyEnd::kTooLarge;
      Page.append(block.get(), FDownloadSize);
    }
    FDownloadedSize += FDownloadSize;
    DoDownload();
    Host().ProcessMessages();
  }
}

}  // namespace wu
