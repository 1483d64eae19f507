// Tfrm_ShowInfoUpdate: the information dialog. It shows the update information page with OK,
// Cancel and a check box asking whether to look for updates in the future. The component makes
// it on first use, without an owner, and keeps it for later showings.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QPushButton>

#include "update_engine/model/wu_host.h"
#include "update_engine_qt/info_page_view.h"

namespace wu {

class TwuQtHost;

class Tfrm_ShowInfoUpdate : public QDialog, public TwuInfoDialog {
  Q_OBJECT

 public:
  explicit Tfrm_ShowInfoUpdate(const TwuQtHost& host);

  void SetCheckForUpdate(bool Checked) override;
  bool CheckForUpdate() const override;
  void SetCaptions(const Text& OkButton, const Text& CancelButton, const Text& CheckBox) override;
  void Navigate(const Text& URL) override;
  // Enter (OK) gives mrOk; Cancel, Escape and every other way of closing give mrCancel.
  int ShowModal() override;

  // Centres the two buttons on the bottom panel whenever the panel changes size.
  void Panel_BottomResize(QObject* Sender);

  // Controls, from the bottom edge up.
  QFrame Panel_Bottom;
  QPushButton btn_OK;
  QPushButton btn_Cancel;
  QFrame Panel2;
  QCheckBox chk_FutureUpdate;
  QFrame Panel1;
  TInfoPageView WebBrowser;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const TwuQtHost& host_;
  bool centred_ = false;
};

}  // namespace wu
