// Acts on a modal window once it is shown: modal loops do not return to the test until the
// window closes, so the test arms the action beforehand.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace wu::testing {

// Runs Action on the first modal window of type Window that becomes active; the action is
// expected to close it.
template <typename Window>
void WhenModal(std::function<void(Window&)> action) {
  auto* poll = new QTimer(qApp);
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
    if (auto* window = qobject_cast<Window*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      action(*window);
    }
  });
  poll->start();
}

}  // namespace wu::testing

namespace wu::testing {

// A termination request ends every event loop, and any loop started afterwards returns at
// once, until the application's own loop runs again. Tests that request termination call this
// so that the next test's loops run normally.
inline void ClearTerminationRequest() {
  QMetaObject::invokeMethod(
      qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
  QCoreApplication::exec();
}

}  // namespace wu::testing
