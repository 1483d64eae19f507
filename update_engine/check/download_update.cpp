// Choosing the update file's path and fetching the update file into it.
#include "update_engine/model/wu_web_update.h"
#include "update_engine/platform/file_system.h"

namespace wu {

void TwuWebUpdate::DownloadUpdate() {
  // Both file events get FFileName itself: a changed name is the path used from then on.
  FFileName = GetTargetFileName();
  if (FOnGetClientFileName) FOnGetClientFileName(*this, FFileName);
  FDownloadResult = false;

  if (platform::FileExists(FFileName)) {
    bool overwrite = FOptions.Contains(uoOverwrite);
    if (FOnClientFileExists) FOnClientFileExists(*this, FFileName, overwrite);
    // A name changed by the handler is not tested again.
    if (!overwrite) {
      DoDownloadError();
      return;
    }
  }

  DoBeforeDownload(FFileName);
  HTTPDownload(FUpdateURL, FUserName, FPassword, /*NeedContentLength=*/true, /*ToFile=*/true, FFileName);
  // Raised whether the transfer succeeded or not; FDownloadResult tells which.
  DoAfterDownload(FFileName);
}

}  // namespace wu
