/*
 * Builds the updater's window around a web-update component and drives one check through it. The
 * constructor lays out the controls, applies fixed component settings plus the build's port and
 * keys, binds the component's callbacks and localizes the texts; each activation arms the timer,
 * whose first timeout starts the check. A download error shows a box and ends the program through
 * the host.
 */
#include "updater/update.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "update_engine/model/wu_stored_settings.h"
#include "update_engine_qt/design_font.h"
#include "update_engine_qt/qt_text.h"
#include "updater/localized_texts.h"

namespace updater {
namespace {

constexpr int kClientWidth = 491;
constexpr int kClientHeight = 77;

// The component's settings as the window carries them.
wu::TwuStoredSettings WebUpdaterSettings(const TUpdaterSettings& settings) {
  wu::TwuStoredSettings stored;
  stored.URL = u"http://";
  stored.ProductVersion = u"0.0";
  stored.VersionFormat = wu::vfString;
  stored.Options = {wu::uoRunUpdate, wu::uoTerminate, wu::uoOverwrite};
  stored.Version = u"1.21";
  // Only the port and the trusted keys come from the build settings; every other value is the same
  // for each build.
  stored.HTTPPort = settings.HTTPPort;
  stored.TrustedKeys = settings.TrustedKeys;
  return stored;
}

}  // namespace

// Members are initialized in declaration order, so WebUpdater receives Host before host_, declared
// last, moves it out; declaring host_ earlier would hand WebUpdater an empty pointer.
TForm18::TForm18(std::shared_ptr<wu::TwuQtHost> Host, const TUpdaterSettings& Settings)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Label1(this),
      ProgressBar1(this),
      WebUpdater(Host),
      Timer1(this),
      Image1(this),
      InfoPageURL(Settings.InfoPageURL),
      host_(std::move(Host)) {
  setObjectName(QStringLiteral("Form18"));
  setWindowTitle(QStringLiteral("Download Update"));
  setFixedSize(kClientWidth, kClientHeight);
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  setFont(wu::DesignFont(QStringLiteral("Tahoma"), 8));

  Image1.setObjectName(QStringLiteral("Image1"));
  const QPixmap picture(QStringLiteral(":/updater/picture.png"));
  Image1.setPixmap(picture);
  Image1.setGeometry(8, 13, picture.width(), picture.height());

  Label1.setObjectName(QStringLiteral("Label1"));
  Label1.setTextFormat(Qt::PlainText);
  Label1.setWordWrap(false);
  Label1.move(70, 17);
  // An English placeholder; FormCreate replaces it and the title at the end of the constructor.
  Label1.setText(QStringLiteral("Downloading update. Please wait..."));
  Label1.adjustSize();

  ProgressBar1.setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1.setGeometry(70, 42, 405, 17);

  Timer1.setObjectName(QStringLiteral("Timer1"));
  Timer1.setTimerType(Qt::PreciseTimer);
  Timer1.setInterval(static_cast<int>(Settings.CheckDelay.count()));
  connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(&Timer1); });

  wu::ApplyStoredSettings(WebUpdaterSettings(Settings), WebUpdater);
  using namespace std::placeholders;
  // The bound handlers hold this, so they are valid only while the window, which owns WebUpdater,
  // lives.
  WebUpdater.SetOnUpdateAvailable(std::bind(&TForm18::WebUpdaterUpdateAvailable, this, _1, _2, _3, _4));
  WebUpdater.SetOnBeforeShowInfo(std::bind(&TForm18::WebUpdaterBeforeShowInfo, this, _1, _2, _3));
  WebUpdater.SetOnDownload(std::bind(&TForm18::WebUpdaterDownload, this, _1, _2, _3));
  WebUpdater.SetOnDownloadError(std::bind(&TForm18::WebUpdaterDownloadError, this, _1));

  host_->SetMainWindow(this);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  FormCreate(this);
}

TForm18::~TForm18() { host_->SetMainWindow(nullptr); }

void TForm18::FormCreate(QObject* /*Sender*/) {
  DetectLanguage();
  setWindowTitle(wu::ToQString(std::u16string(LocalizedText(0))));
  Label1.setText(wu::ToQString(std::u16string(LocalizedText(1))));
  // Resized after each text because the label does not wrap and its width follows the chosen
  // language.
  Label1.adjustSize();
}

void TForm18::FormActivate(QObject* /*Sender*/) { SetTimerEnabled(true); }

void TForm18::Timer1Timer(QObject* /*Sender*/) {
  // Stopping first makes each arming fire once; CheckStarted keeps later activations, which arm
  // the timer again, from starting a second check.
  SetTimerEnabled(false);
  if (CheckStarted) return;
  CheckStarted = true;
  WebUpdater.ProductInfo().SetURL(InfoPageURL);
  WebUpdater.ProductInfo().SetVersion(u"0.0");
  try {
    WebUpdater.CheckForAnUpdate();
  } catch (...) {
    // Nothing may escape into the event loop; a check that failed this way leaves the window
    // as a check that found nothing new does.
  }
}

void TForm18::WebUpdaterBeforeShowInfo(wu::TwuWebUpdate& /*Sender*/, bool& ShowInfo,
                                       bool& /*CheckForUpdate*/) {
  ShowInfo = false;
}

void TForm18::WebUpdaterUpdateAvailable(wu::TwuWebUpdate& /*Sender*/, const wu::Text& /*ActualVersion*/,
                                        const wu::Text& /*NewVersion*/, bool& CanUpdate) {
  // Every offered update is accepted without asking the user.
  CanUpdate = true;
}

void TForm18::WebUpdaterDownload(wu::TwuWebUpdate& /*Sender*/, std::int32_t Total, std::int32_t Downloaded) {
  // The maximum is set first so the position clamps against the new total: Total 1000 and
  // Downloaded 250 show a quarter-full bar.
  ProgressBar1.SetMax(Total);
  ProgressBar1.SetPosition(Downloaded);
}

std::u16string TForm18::ErrorMessage() {
  return std::u16string(LocalizedText(2)) + u"\r\n" + std::u16string(LocalizedText(3));
}

void TForm18::WebUpdaterDownloadError(wu::TwuWebUpdate& /*Sender*/) {
  // Qt breaks lines at LF only; the CR would show as a stray mark.
  QString text = wu::ToQString(ErrorMessage());
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Ok);
  // The box runs modally through the host, and the program ends only after it is dismissed.
  host_->RunModal(box);
  host_->Terminate();
}

bool TForm18::event(QEvent* event) {
  // Each activation, not only the first, arms the timer; SetTimerEnabled leaves a running
  // countdown alone.
  if (event->type() == QEvent::WindowActivate) FormActivate(this);
  return QWidget::event(event);
}

void TForm18::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Without a window manager nothing activates a new window, and the countdown starts only
  // with an activation.
  activateWindow();
}

void TForm18::closeEvent(QCloseEvent* event) {
  event->accept();
  // Closing the window, by hand or through the signal handling, ends the program through the host,
  // since main turns off quitting on the last window's close.
  host_->Terminate();
}

void TForm18::SetTimerEnabled(bool enabled) {
  // Turning on a running timer must not restart its countdown.
  if (!enabled)
    Timer1.stop();
  else if (!Timer1.isActive())
    Timer1.start();
}

}  // namespace updater
