// TwuQtHost: the update component's host in a Qt Widgets application. It processes pending
// events during transfers, turns the component's termination request into the end of the
// application's event loop, runs modal windows the way the component expects, and makes the
// information dialog.
#pragma once

#include <QPointer>
#include <QWidget>

#include "update_engine/model/wu_host.h"

class QDialog;

namespace wu {

class TwuQtHost : public TwuHost {
 public:
  void ProcessMessages() override;
  // Sets the terminated flag and ends every running event loop once control is back in it.
  // Qt's own quit() would first ask the windows to close and give up when one refuses; the
  // request here must end the program whatever the windows say.
  void Terminate() override;
  std::uintptr_t MainWindowHandle() const override;
  std::unique_ptr<TwuInfoDialog> CreateInfoDialog() override;

  bool Terminated() const { return terminated_; }
  void SetMainWindow(QWidget* window) { main_window_ = window; }

  // Runs the application's event loop until termination is requested; returns at once when it
  // was requested before.
  void Run();
  // Shows Dialog modally and returns its result. After termination has been requested it shows
  // nothing and returns QDialog::Rejected at once; a request made while the dialog is open
  // closes it with that result.
  int RunModal(QDialog& dialog) const;

 private:
  bool terminated_ = false;
  QPointer<QWidget> main_window_;
};

}  // namespace wu
