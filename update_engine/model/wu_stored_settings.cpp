/*
 * Copies a stored settings record into a component: the tag names, the product info, the captions,
 * and then the component's own settings. Every value goes through a setter, so the URL gets its
 * scheme prefix and the version setter drops its value.
 */
#include "update_engine/model/wu_stored_settings.h"

#include "update_engine/model/wu_web_update.h"

namespace wu {

void ApplyStoredSettings(const TwuStoredSettings& Settings, TwuWebUpdate& Component) {
  TwuTagInfo& tags = Component.TagInfo();
  tags.SetAuthor(Settings.TagAuthor);
  tags.SetEmail(Settings.TagEmail);
  tags.SetClientFileName(Settings.TagClientFileName);
  tags.SetDownload(Settings.TagDownload);
  tags.SetProductName(Settings.TagProductName);
  tags.SetRedirection(Settings.TagRedirection);
  tags.SetRunParameters(Settings.TagRunParameters);
  tags.SetVersion(Settings.TagVersion);

  TwuProductInfo& product = Component.ProductInfo();
  product.SetURL(Settings.URL);
  product.SetVersion(Settings.ProductVersion);
  product.SetVersionFormat(Settings.VersionFormat);

  TwuInfoCaption& captions = Component.InfoCaption();
  captions.SetOkButton(Settings.OkButton);
  captions.SetCancelButton(Settings.CancelButton);
  captions.SetCheckForUpdate(Settings.CheckForUpdate);

  Component.SetUserName(Settings.UserName);
  Component.SetOptions(Settings.Options);
  // SetVersion discards its argument, so the component keeps the version set by its constructor.
  Component.SetVersion(Settings.Version);
  Component.SetTargetFolder(Settings.TargetFolder);
  Component.SetHTTPPort(Settings.HTTPPort);
  Component.SetTrustedKeys(Settings.TrustedKeys);
}

}  // namespace wu
