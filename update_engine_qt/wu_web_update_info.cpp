/*
 * Builds the update information dialog in code: a bordered browser view that takes all spare
 * height, a boxed check-box row and a bottom panel whose two buttons are centred again on every
 * resize through an event filter. Captions, check state and page address are set through small
 * forwarding methods. ShowModal centres the window once on the primary screen, gives OK the focus
 * and runs the dialog through the host, folding every result other than OK into Cancel.
 */
#include "update_engine_qt/wu_web_update_info.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "update_engine_qt/design_font.h"
#include "update_engine_qt/qt_text.h"
#include "update_engine_qt/wu_qt_host.h"

namespace wu {
namespace {

// Client size in pixels; with the two fixed panel heights below, the browser panel starts at 426 -
// 41 - 31 = 354 pixels high.
constexpr int kClientWidth = 522;
constexpr int kClientHeight = 426;
constexpr int kBottomPanelHeight = 41;
constexpr int kCheckPanelHeight = 31;
constexpr int kButtonTop = 10;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

// Coordinates are relative to the bottom panel; the left edges given here are replaced by
// Panel_BottomResize at the panel's first resize.
void SetUpButton(QPushButton& button, const QString& caption, int left) {
  button.setText(caption);
  button.setGeometry(left, kButtonTop, kButtonWidth, kButtonHeight);
  button.setCursor(Qt::PointingHandCursor);
}

}  // namespace

Tfrm_ShowInfoUpdate::Tfrm_ShowInfoUpdate(const TwuQtHost& host)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Panel_Bottom(this),
      btn_OK(&Panel_Bottom),
      btn_Cancel(&Panel_Bottom),
      Panel2(this),
      chk_FutureUpdate(&Panel2),
      Panel1(this),
      WebBrowser(&Panel1),
      host_(host) {
  setObjectName(QStringLiteral("frm_ShowInfoUpdate"));
  setWindowTitle(QStringLiteral("wuWebUpdate"));
  setFont(DesignFont(QStringLiteral("MS Sans Serif"), 8));
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  setSizeGripEnabled(false);

  Panel_Bottom.setObjectName(QStringLiteral("Panel_Bottom"));
  Panel_Bottom.setFrameShape(QFrame::NoFrame);
  Panel_Bottom.setFixedHeight(kBottomPanelHeight);
  SetUpButton(btn_OK, QStringLiteral("OK"), 185);
  btn_OK.setObjectName(QStringLiteral("btn_OK"));
  // As the default button, OK is the one Enter triggers.
  btn_OK.setDefault(true);
  // done ends the modal run with this code, which ShowModal passes on unchanged.
  connect(&btn_OK, &QPushButton::clicked, this, [this] { done(mrOk); });
  SetUpButton(btn_Cancel, QStringLiteral("Cancel"), 272);
  btn_Cancel.setObjectName(QStringLiteral("btn_Cancel"));
  connect(&btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  // The filter lets this dialog see the panel's resize events and recentre the buttons.
  Panel_Bottom.installEventFilter(this);

  Panel2.setObjectName(QStringLiteral("Panel2"));
  Panel2.setFrameStyle(QFrame::Box | QFrame::Plain);
  Panel2.setLineWidth(1);
  Panel2.setFixedHeight(kCheckPanelHeight);
  chk_FutureUpdate.setObjectName(QStringLiteral("chk_FutureUpdate"));
  // The object name is shown only until SetCaptions supplies the real text.
  chk_FutureUpdate.setText(QStringLiteral("chk_FutureUpdate"));
  chk_FutureUpdate.setChecked(true);
  // Placed inside the panel's border, as the panel's own client area starts there.
  chk_FutureUpdate.setGeometry(8 + Panel2.frameWidth(), 6 + Panel2.frameWidth(), 497, 17);

  // A lowered outer bevel and a one-pixel space inside it put the view at 2, 2.
  Panel1.setObjectName(QStringLiteral("Panel1"));
  Panel1.setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1.setLineWidth(1);
  auto* browser_layout = new QVBoxLayout(&Panel1);
  browser_layout->setContentsMargins(1, 1, 1, 1);
  browser_layout->addWidget(&WebBrowser);
  WebBrowser.setObjectName(QStringLiteral("WebBrowser"));
  WebBrowser.setFrameShape(QFrame::NoFrame);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Stretch 1 gives all extra height to the browser panel; the other two keep their fixed heights.
  layout->addWidget(&Panel1, 1);
  layout->addWidget(&Panel2);
  layout->addWidget(&Panel_Bottom);

  // The chain sets Tab order from OK to Cancel, then to the check box, then to the view.
  setTabOrder(&btn_OK, &btn_Cancel);
  setTabOrder(&btn_Cancel, &chk_FutureUpdate);
  setTabOrder(&chk_FutureUpdate, &WebBrowser);
  // resize sets the client area, without the window frame.
  resize(kClientWidth, kClientHeight);
}

void Tfrm_ShowInfoUpdate::SetCheckForUpdate(bool Checked) { chk_FutureUpdate.setChecked(Checked); }

bool Tfrm_ShowInfoUpdate::CheckForUpdate() const { return chk_FutureUpdate.isChecked(); }

void Tfrm_ShowInfoUpdate::SetCaptions(const Text& OkButton, const Text& CancelButton, const Text& CheckBox) {
  btn_OK.setText(ToQString(OkButton));
  btn_Cancel.setText(ToQString(CancelButton));
  chk_FutureUpdate.setText(ToQString(CheckBox));
}

void Tfrm_ShowInfoUpdate::Navigate(const Text& URL) { WebBrowser.Navigate(QUrl(ToQString(URL))); }

int Tfrm_ShowInfoUpdate::ShowModal() {
  // Centred only on the first show, so later shows keep wherever the user moved the window.
  if (!centred_) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
    centred_ = true;
  }
  btn_OK.setFocus();
  // Escape, the close path and a termination by the host all give something other than mrOk, so
  // each of them returns mrCancel.
  return host_.RunModal(*this) == mrOk ? mrOk : mrCancel;
}

void Tfrm_ShowInfoUpdate::Panel_BottomResize(QObject* /*Sender*/) {
  // Worked example: a 522-pixel panel with two 75-pixel buttons gives 522 - 75 - 75 - 6 = 366,
  // which puts OK at 183 and Cancel at 183 + 75 + 3 = 261.
  const int space = Panel_Bottom.width() - btn_OK.width() - btn_Cancel.width() - 6;
  btn_OK.move(space / 2, btn_OK.y());  // C++ division truncates toward zero, as the rule wants
  btn_Cancel.move(btn_OK.x() + btn_OK.width() + 3, btn_Cancel.y());
}

bool Tfrm_ShowInfoUpdate::eventFilter(QObject* watched, QEvent* event) {
  // The base result is returned, so the resize is not consumed and still reaches the panel.
  if (watched == &Panel_Bottom && event->type() == QEvent::Resize) Panel_BottomResize(watched);
  return QDialog::eventFilter(watched, event);
}

}  // namespace wu
