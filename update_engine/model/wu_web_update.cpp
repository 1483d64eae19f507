// Construction, destruction, the component's own version, the abort request and the
// event dispatch operations.
#include "update_engine/model/wu_web_update.h"

#include <string>

namespace wu {

// A null host is replaced by a headless one, so FHost is never null and Host() can dereference it.
TwuWebUpdate::TwuWebUpdate(std::shared_ptr<TwuHost> Host)
    : FHost(Host ? std::move(Host) : std::make_shared<TwuHeadlessHost>()) {
  // The major number sits in the high byte and the minor in the low byte, so GetVersion reports
  // 0x0115 as "1.21".
  FVersion = 0x0115;
  FOptions = {uoRunUpdate, uoTerminate};
  FProductInfo = std::make_unique<TwuProductInfo>();
  FTagInfo = std::make_unique<TwuTagInfo>();
  FInfoCaption = std::make_unique<TwuInfoCaption>();
  FRedirectionURL.clear();
  FInfo.clear();
  FHTTPPort = 80;
}

TwuWebUpdate::~TwuWebUpdate() {
  // Raises the abort flag before the owned objects are released.
  Abort();
  FInfo = TextLines();
  FTagInfo.reset();
  FInfoCaption.reset();
  FProductInfo.reset();
  frm_ShowInfoUpdate.reset();
}

// Only sets the flag, and the transfer checks it between blocks.
void TwuWebUpdate::Abort() { FAborting = true; }

Text TwuWebUpdate::GetVersion() const {
  // Masking to 16 bits and shifting gives major 1 from 0x0115, and the low byte 0x15 gives minor
  // 21.
  const int major = (FVersion & 0xFFFF) >> 8;
  const int minor = FVersion & 0xFF;
  const std::string text = std::to_string(major) + "." + std::to_string(minor);
  // The digits and dot are ASCII, so widening each char to char16_t keeps the text.
  return Text(text.begin(), text.end());
}

void TwuWebUpdate::SetVersion(const Text& /*Value*/) {
  // The component's own version is fixed; stored values are discarded.
}

void TwuWebUpdate::DoDownload() {
  // The unsigned downloaded count is cast to the event's signed parameter.
  if (FOnDownload) FOnDownload(*this, FFileSize, static_cast<std::int32_t>(FDownloadedSize));
}

void TwuWebUpdate::DoDownloadError() {
  if (FOnDownloadError) FOnDownloadError(*this);
}

void TwuWebUpdate::DoBeforeDownload(const Text& FileName) {
  if (FOnBeforeDownload) FOnBeforeDownload(*this, FileName);
}

void TwuWebUpdate::DoAfterDownload(const Text& FileName) {
  if (FOnAfterDownload) FOnAfterDownload(*this, FileName);
}

void TwuWebUpdate::DoNoUpdateFound() {
  if (FOnNoUpdateFound) FOnNoUpdateFound(*this);
}

void TwuWebUpdate::DoAfterGetInfo() {
  if (FOnAfterGetInfo) FOnAfterGetInfo(*this);
}

void TwuWebUpdate::DoBeforeGetInfo() {
  if (FOnBeforeGetInfo) FOnBeforeGetInfo(*this);
}

void TwuWebUpdate::DoCannotExecute() {
  if (FOnCannotExecute) FOnCannotExecute(*this);
}

}  // namespace wu
