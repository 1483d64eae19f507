// Lets the application suppress the information dialog, shows it otherwise, and reports the
// state of its check box.
#include "update_engine/model/wu_web_update.h"

namespace wu {

bool TwuWebUpdate::ShowUpdateInfo() {
  bool result = true;
  bool show_info = true;
  bool check_for_update = true;
  if (FOnBeforeShowInfo) FOnBeforeShowInfo(*this, show_info, check_for_update);
  if (!show_info) return result;

  if (!frm_ShowInfoUpdate) frm_ShowInfoUpdate = FHost->CreateInfoDialog();
  TwuInfoDialog& dialog = *frm_ShowInfoUpdate;
  dialog.SetCheckForUpdate(check_for_update);
  dialog.SetCaptions(FInfoCaption->OkButton(), FInfoCaption->CancelButton(), FInfoCaption->CheckForUpdate());
  dialog.Navigate(!FRedirectionURL.empty() ? FRedirectionURL : FProductInfo->URL());
  result = dialog.ShowModal() == mrOk;

  if (FOnAfterShowInfo) FOnAfterShowInfo(*this, dialog.CheckForUpdate());
  return result;
}

}  // namespace wu
