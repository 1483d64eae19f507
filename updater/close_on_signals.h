// Treats SIGTERM, SIGINT and SIGHUP (a session ending, a terminal closing) as the window being
// closed from outside: the program then ends the way closing the window ends it, after a
// running check has returned, with exit code 0.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <memory>

namespace updater {

class TCloseOnSignals : public QObject {
 public:
  explicit TCloseOnSignals(QWidget& window);
  ~TCloseOnSignals() override;
  TCloseOnSignals(const TCloseOnSignals&) = delete;
  TCloseOnSignals& operator=(const TCloseOnSignals&) = delete;

 private:
  QPointer<QWidget> window_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace updater
