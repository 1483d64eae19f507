// The component's settings as a holding window stores them. A host fills the record and applies
// it after constructing the component, the way a stored window definition is read back.
#pragma once

#include <cstdint>
#include <vector>

#include "update_engine/model/wu_types.h"

namespace wu {

class TwuWebUpdate;

struct TwuStoredSettings {
  // TagInfo
  Text TagAuthor = u"wuAuthor";
  Text TagEmail = u"wuEmail";
  Text TagClientFileName = u"wuClientSideName";
  Text TagDownload = u"wuDownload";
  Text TagProductName = u"wuProduct";
  Text TagRedirection = u"wuRedirection";
  Text TagRunParameters = u"wuRunParameters";
  Text TagVersion = u"wuVersion";
  // ProductInfo
  Text URL = u"http://";
  Text ProductVersion = u"1.0";
  TwuVersionFormat VersionFormat = vfStandard;
  // InfoCaption
  Text OkButton = u"&OK";
  Text CancelButton = u"&Cancel";
  Text CheckForUpdate = u"C&heck for updates in the future";
  // Plain settings (the password is never stored)
  Text UserName;
  TwuUpdateOptions Options = {uoRunUpdate, uoTerminate};
  Text Version = u"1.21";
  Text TargetFolder;
  std::uint32_t HTTPPort = 80;
  std::vector<Text> TrustedKeys;
};

// Writes every stored setting through the component's property writers, in declared order:
// the URL passes through ProductInfo's SetURL and the stored Version is discarded.
void ApplyStoredSettings(const TwuStoredSettings& Settings, TwuWebUpdate& Component);

}  // namespace wu
