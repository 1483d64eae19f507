// Deciding whether the page publishes a newer version than the one installed.
#include "update_engine/model/wu_web_update.h"
#include "update_engine/versions/version_order.h"

namespace wu {
namespace {

bool IsNewer(TwuVersionFormat format, const Text& current, const Text& published) {
  switch (format) {
    case vfStandard:
      return StandardVersionIsNewer(current, published);
    case vfString:
      return StringVersionIsNewer(current, published);
    case vfNumber:
      return NumberVersionIsNewer(current, published);
  }
  return false;  // a stored format value outside the three known ones
}

}  // namespace

bool TwuWebUpdate::IsNewVersion() {
  const bool newer = IsNewer(FProductInfo->VersionFormat(), FProductInfo->Version(), FProductVersion);
  if (!newer) DoNoUpdateFound();
  return newer;
}

}  // namespace wu
