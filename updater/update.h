// TForm18: the updater's one window. It shows a picture, the waiting message and a progress
// bar, starts the update check 3000 ms after its first activation, mirrors every transfer in
// the bar, and turns a failure into one localized error box and the end of the program.
#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "update_engine/model/wu_web_update.h"
#include "update_engine_qt/wu_qt_host.h"
#include "updater/progress_bar.h"
#include "updater/updater_settings.h"

namespace updater {

class TForm18 : public QWidget {
  Q_OBJECT

 public:
  TForm18(std::shared_ptr<wu::TwuQtHost> Host, const TUpdaterSettings& Settings);
  ~TForm18() override;

  QLabel Label1;
  TProgressBar ProgressBar1;
  wu::TwuWebUpdate WebUpdater;
  QTimer Timer1;
  QLabel Image1;

  void WebUpdaterBeforeShowInfo(wu::TwuWebUpdate& Sender, bool& ShowInfo, bool& CheckForUpdate);
  void WebUpdaterDownload(wu::TwuWebUpdate& Sender, std::int32_t Total, std::int32_t Downloaded);
  void WebUpdaterDownloadError(wu::TwuWebUpdate& Sender);
  void WebUpdaterUpdateAvailable(wu::TwuWebUpdate& Sender, const wu::Text& ActualVersion,
                                 const wu::Text& NewVersion, bool& CanUpdate);
  void FormActivate(QObject* Sender);
  void Timer1Timer(QObject* Sender);
  void FormCreate(QObject* Sender);

  // Set by the first timer event that runs the check; never reset.
  bool CheckStarted = false;
  const wu::Text InfoPageURL;

  // The error box's text: the two localized lines joined by CR LF.
  static std::u16string ErrorMessage();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void SetTimerEnabled(bool enabled);

  std::shared_ptr<wu::TwuQtHost> host_;
};

}  // namespace updater
