// One whole update check: read the page, compare versions, let the application and the user
// agree, download the update file, then verify and start it.
#include "update_engine/model/wu_web_update.h"

namespace wu {
namespace {

// Holds the component's Active flag for the duration of a check and clears it on every way out,
// an exception included, so that a later check can still run.
class ActiveCheck {
 public:
  explicit ActiveCheck(bool& active) : active_(active) { active_ = true; }
  ~ActiveCheck() { active_ = false; }
  ActiveCheck(const ActiveCheck&) = delete;
  ActiveCheck& operator=(const ActiveCheck&) = delete;

 private:
  bool& active_;
};

}  // namespace

bool TwuWebUpdate::CheckForAnUpdate() {
  // A check already runs further up the stack (an event handler or a message handled during a
  // transfer called in here): leave it undisturbed.
  if (FActive) return false;
  const ActiveCheck active(FActive);
  FRedirectionURL.clear();

  DoBeforeGetInfo();
  GetInfo();
  DoAfterGetInfo();
  // Looks at the fields, not at FDownloadResult: an unreadable page has both emptied and so is
  // reported here a second time, after the transfer's own report.
  if (FProductName.empty() || FProductVersion.empty()) {
    DoDownloadError();
    FDownloadResult = false;
  }
  if (!FDownloadResult) return false;

  if (!IsNewVersion()) return false;

  bool can_update = true;
  if (FOnUpdateAvailable) {
    // Copies: the handler sees the values as they were when it was raised, whatever it changes.
    const Text actual_version = FProductInfo->Version();
    const Text new_version = FProductVersion;
    FOnUpdateAvailable(*this, actual_version, new_version, can_update);
  }
  if (!can_update) return false;

  if (!ShowUpdateInfo()) return false;

  DownloadUpdate();
  if (!FDownloadResult) return false;

  if (FOptions.Contains(uoRunUpdate)) RunUpdate();
  return true;
}

}  // namespace wu
