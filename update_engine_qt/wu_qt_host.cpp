#include "update_engine_qt/wu_qt_host.h"

#include <QApplication>
#include <QDialog>

#include "update_engine_qt/wu_web_update_info.h"

namespace wu {

void TwuQtHost::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TwuQtHost::Terminate() {
  terminated_ = true;
  // Ends the main loop and every modal loop nested in it as soon as each regains control;
  // a loop started afterwards returns at once.
  QCoreApplication::exit(0);
}

std::uintptr_t TwuQtHost::MainWindowHandle() const {
  return main_window_ ? static_cast<std::uintptr_t>(main_window_->winId()) : 0;
}

std::unique_ptr<TwuInfoDialog> TwuQtHost::CreateInfoDialog() {
  return std::make_unique<Tfrm_ShowInfoUpdate>(*this);
}

void TwuQtHost::Run() {
  if (terminated_) return;
  QApplication::exec();
}

int TwuQtHost::RunModal(QDialog& dialog) const {
  if (terminated_) return QDialog::Rejected;
  const int result = dialog.exec();
  if (terminated_) {
    dialog.hide();
    return QDialog::Rejected;
  }
  return result;
}

}  // namespace wu
