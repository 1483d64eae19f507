// TwuWebUpdate: the update component. It reads the vendor's update information page, compares
// the published version with the installed one, downloads the update file, checks its signature,
// starts it and asks the application to end, raising an event at every stage.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "update_engine/authenticity/update_file_check.h"
#include "update_engine/model/wu_host.h"
#include "update_engine/model/wu_settings.h"
#include "update_engine/model/wu_types.h"

namespace wu {

namespace platform {
class HttpRequest;
class OutputFile;
}  // namespace platform
namespace transfer {
struct InternetHandles;
}  // namespace transfer

class TwuWebUpdate {
 public:
  // A null host stands for a headless one.
  explicit TwuWebUpdate(std::shared_ptr<TwuHost> Host = nullptr);
  virtual ~TwuWebUpdate();
  TwuWebUpdate(const TwuWebUpdate&) = delete;
  TwuWebUpdate& operator=(const TwuWebUpdate&) = delete;

  // Runs one whole check; true when the update file was downloaded completely.
  bool CheckForAnUpdate();
  // Asks the running transfer to stop before its next block.
  void Abort();

  TwuHost& Host() const { return *FHost; }

  // Published settings, in declared order.
  TwuTagInfo& TagInfo() { return *FTagInfo; }
  const TwuTagInfo& TagInfo() const { return *FTagInfo; }
  TwuProductInfo& ProductInfo() { return *FProductInfo; }
  const TwuProductInfo& ProductInfo() const { return *FProductInfo; }
  TwuInfoCaption& InfoCaption() { return *FInfoCaption; }
  const TwuInfoCaption& InfoCaption() const { return *FInfoCaption; }
  const Text& UserName() const { return FUserName; }
  void SetUserName(Text Value) { FUserName = std::move(Value); }
  const Text& Password() const { return FPassword; }
  void SetPassword(Text Value) { FPassword = std::move(Value); }
  TwuUpdateOptions Options() const { return FOptions; }
  void SetOptions(TwuUpdateOptions Value) { FOptions = Value; }
  Text Version() const { return GetVersion(); }
  void SetVersion(const Text& Value);
  const Text& TargetFolder() const { return FTargetFolder; }
  void SetTargetFolder(Text Value) { FTargetFolder = std::move(Value); }
  std::uint32_t HTTPPort() const { return FHTTPPort; }
  void SetHTTPPort(std::uint32_t Value) { FHTTPPort = Value; }
  // Minisign public keys (the base64 line of a .pub file) of the publishers whose signature
  // lets a downloaded file be started. Without any, nothing is started.
  const std::vector<Text>& TrustedKeys() const { return FTrustedKeys; }
  void SetTrustedKeys(std::vector<Text> Value) { FTrustedKeys = std::move(Value); }

  // Published events, in declared order.
  const TDownloadFileEvent& OnBeforeDownload() const { return FOnBeforeDownload; }
  void SetOnBeforeDownload(TDownloadFileEvent Value) { FOnBeforeDownload = std::move(Value); }
  const TDownloadFileEvent& OnAfterDownload() const { return FOnAfterDownload; }
  void SetOnAfterDownload(TDownloadFileEvent Value) { FOnAfterDownload = std::move(Value); }
  const TUpdateAvailableEvent& OnUpdateAvailable() const { return FOnUpdateAvailable; }
  void SetOnUpdateAvailable(TUpdateAvailableEvent Value) { FOnUpdateAvailable = std::move(Value); }
  const TGetClientFileNameEvent& OnGetClientFileName() const { return FOnGetClientFileName; }
  void SetOnGetClientFileName(TGetClientFileNameEvent Value) { FOnGetClientFileName = std::move(Value); }
  const TClientFileExistsEvent& OnClientFileExists() const { return FOnClientFileExists; }
  void SetOnClientFileExists(TClientFileExistsEvent Value) { FOnClientFileExists = std::move(Value); }
  const TShowInfoEvent& OnBeforeShowInfo() const { return FOnBeforeShowInfo; }
  void SetOnBeforeShowInfo(TShowInfoEvent Value) { FOnBeforeShowInfo = std::move(Value); }
  const TAfterShowInfoEvent& OnAfterShowInfo() const { return FOnAfterShowInfo; }
  void SetOnAfterShowInfo(TAfterShowInfoEvent Value) { FOnAfterShowInfo = std::move(Value); }
  const TNotifyEvent& OnBeforeGetInfo() const { return FOnBeforeGetInfo; }
  void SetOnBeforeGetInfo(TNotifyEvent Value) { FOnBeforeGetInfo = std::move(Value); }
  const TNotifyEvent& OnCannotExecute() const { return FOnCannotExecute; }
  void SetOnCannotExecute(TNotifyEvent Value) { FOnCannotExecute = std::move(Value); }
  const TNotifyEvent& OnAfterGetInfo() const { return FOnAfterGetInfo; }
  void SetOnAfterGetInfo(TNotifyEvent Value) { FOnAfterGetInfo = std::move(Value); }
  const TNotifyEvent& OnNoUpdateFound() const { return FOnNoUpdateFound; }
  void SetOnNoUpdateFound(TNotifyEvent Value) { FOnNoUpdateFound = std::move(Value); }
  const TDownloadEvent& OnDownload() const { return FOnDownload; }
  void SetOnDownload(TDownloadEvent Value) { FOnDownload = std::move(Value); }
  const TNotifyEvent& OnDownloadError() const { return FOnDownloadError; }
  void SetOnDownloadError(TNotifyEvent Value) { FOnDownloadError = std::move(Value); }

  // Results of the last check, read-only.
  const Text& ProductVersion() const { return FProductVersion; }
  const Text& UpdateURL() const { return FUpdateURL; }
  const Text& ClientFileName() const { return FClientFileName; }
  const Text& RedirectionURL() const { return FRedirectionURL; }
  const Text& Author() const { return FAuthor; }
  const Text& EMail() const { return FEMail; }
  const Text& ProductName() const { return FProductName; }
  const Text& RunParameters() const { return FRunParameters; }
  bool Active() const { return FActive; }

  // Outcome of the last transfer, for tools that report on it.
  const Text& FileName() const { return FFileName; }
  bool DownloadResult() const { return FDownloadResult; }
  std::int32_t FileSize() const { return FFileSize; }
  std::uint32_t DownloadedSize() const { return FDownloadedSize; }
  const TextLines& Info() const { return FInfo; }
  // Checks the downloaded file (FileName) as the start does: its signature fetched from beside
  // UpdateURL, against TrustedKeys. Starts nothing, raises no event; for tools that report on a
  // download.
  authenticity::Verdict VerifyDownloadedFile();

 protected:
  // Overridable operations, in slot order. The first eight raise one event each when it is
  // assigned and do nothing else.
  virtual void DoDownload();
  virtual void DoDownloadError();
  virtual void DoBeforeDownload(const Text& FileName);
  virtual void DoAfterDownload(const Text& FileName);
  virtual void DoNoUpdateFound();
  virtual void DoAfterGetInfo();
  virtual void DoBeforeGetInfo();
  virtual void DoCannotExecute();
  // Lets the application suppress or show the information dialog; true: go on with the update.
  virtual bool ShowUpdateInfo();
  // Default full path of the update file, empty when none can be formed.
  virtual Text GetTargetFileName();
  // Splits an address into host and path.
  virtual void SplitURL(const Text& URL, Text& Host, Text& Path);

 private:
  friend struct TwuWebUpdateAccess;  // white-box access for the engine's own tests

  Text GetVersion() const;

  // Transfer of one address into a file or into FInfo.
  void HTTPDownload(const Text& URL, const Text& UserName, const Text& Password, bool NeedContentLength,
                    bool ToFile, const Text& FileName);
  // Fetches a small resource (the update file's signature) through the same HTTP layer and the
  // same host, port and credential rules as HTTPDownload, raising no event and changing no field.
  // Nothing when it cannot be fetched in full or grows past MaxBytes.
  std::optional<std::string> FetchBytes(const Text& URL, std::size_t MaxBytes);
  // Splits URL (the host of ProductInfo.URL when it names none), opens the handles and sends
  // the GET request; shared by HTTPDownload and FetchBytes.
  void SendTransferRequest(const Text& URL, const Text& UserName, const Text& Password,
                           transfer::InternetHandles& Handles);
  // How reading the body ended.
  enum class BodyEnd { kEnded, kAborted, kTooLarge };
  // The block loop of HTTPDownload: into File when given, otherwise into Page.
  BodyEnd ReceiveBody(platform::HttpRequest& Request, platform::OutputFile* File, std::string& Page);
  // Information page: read, follow redirections, take the tags.
  void GetInfo();
  void ParseInfo();
  static Text ExtractContent(const Text& Line);
  // Version comparison under ProductInfo.VersionFormat.
  bool IsNewVersion();
  // Target file, download.
  void DownloadUpdate();
  // Verifies the downloaded file's signature and starts it, then asks the host to terminate.
  void RunUpdate();
  // The downloaded file opened with the update file's guard, and its signature's verdict.
  authenticity::CheckedUpdateFile CheckDownloadedFile();

  std::shared_ptr<TwuHost> FHost;

  std::int32_t FVersion = 0;
  std::unique_ptr<TwuProductInfo> FProductInfo;
  std::unique_ptr<TwuTagInfo> FTagInfo;
  TwuUpdateOptions FOptions;
  std::unique_ptr<TwuInfoCaption> FInfoCaption;
  bool FActive = false;
  Text FFileName;
  Text FUserName;
  Text FPassword;
  TextLines FInfo;
  TDownloadEvent FOnDownload;
  TNotifyEvent FOnDownloadError;
  TNotifyEvent FOnNoUpdateFound;
  TNotifyEvent FOnBeforeGetInfo;
  TNotifyEvent FOnAfterGetInfo;
  TNotifyEvent FOnCannotExecute;
  TShowInfoEvent FOnBeforeShowInfo;
  TAfterShowInfoEvent FOnAfterShowInfo;
  TDownloadFileEvent FOnBeforeDownload;
  TDownloadFileEvent FOnAfterDownload;
  TClientFileExistsEvent FOnClientFileExists;
  TGetClientFileNameEvent FOnGetClientFileName;
  TUpdateAvailableEvent FOnUpdateAvailable;
  bool FAborting = false;
  std::unique_ptr<TwuInfoDialog> frm_ShowInfoUpdate;
  Text FProductVersion;
  Text FUpdateURL;
  Text FClientFileName;
  Text FRedirectionURL;
  Text FAuthor;
  Text FEMail;
  Text FProductName;
  Text FRunParameters;
  bool FDownloadResult = false;
  std::int32_t FFileSize = 0;
  std::uint32_t FDownloadSize = 0;
  std::uint32_t FDownloadedSize = 0;
  Text FTargetFolder;
  std::uint32_t FHTTPPort = 0;
  std::vector<Text> FTrustedKeys;
};

}  // namespace wu
