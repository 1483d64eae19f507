// Preloaded into a Qt program by bench/run (LD_PRELOAD) to time its start-up without changing
// it: the process ends as soon as its first window has been exposed and has handled that
// exposure, that is once it has been shown and painted.
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

namespace {

class FirstShow : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (ending_ || event->type() != QEvent::Expose) return false;
    const auto* window = qobject_cast<QWindow*>(receiver);
    if (window == nullptr || !window->isExposed()) return false;
    ending_ = true;
    // Queued, so that the window paints before the process ends; no clean-up is timed.
    QMetaObject::invokeMethod(
        this, [] { _exit(0); }, Qt::QueuedConnection);
    return false;
  }

 private:
  bool ending_ = false;
};

void InstallFirstShow() {
  QCoreApplication* application = QCoreApplication::instance();
  application->installEventFilter(new FirstShow(application));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFirstShow)
