// What the update component needs from the application that hosts it. The engine knows no
// window toolkit: a windowed application supplies its own host, and the headless host serves
// tools and tests.
#pragma once

#include <cstdint>
#include <memory>

#include "update_engine/model/wu_types.h"

namespace wu {

// Modal results of the information dialog.
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

// The information dialog as the component drives it.
class TwuInfoDialog {
 public:
  virtual ~TwuInfoDialog() = default;

  // Ticks or unticks the "check for updates in the future" box.
  virtual void SetCheckForUpdate(bool Checked) = 0;
  virtual bool CheckForUpdate() const = 0;
  virtual void SetCaptions(const Text& OkButton, const Text& CancelButton, const Text& CheckBox) = 0;
  // Starts loading the page; returns at once, the view loads it by itself.
  virtual void Navigate(const Text& URL) = 0;
  // Shows the dialog modally; returns mrOk only when the accepting button closed it.
  virtual int ShowModal() = 0;
};

class TwuHost {
 public:
  virtual ~TwuHost() = default;

  // Handles every pending window event and returns; called after every block of a transfer.
  virtual void ProcessMessages() = 0;
  // Asks the application to end once control is back in its event loop.
  virtual void Terminate() = 0;
  // Opaque handle of the application's main window, 0 when there is none.
  virtual std::uintptr_t MainWindowHandle() const = 0;
  // Makes the information dialog; throws when the host cannot show one.
  virtual std::unique_ptr<TwuInfoDialog> CreateInfoDialog() = 0;
};

// Host without windows: nothing to process, no dialog; termination requests are recorded.
class TwuHeadlessHost : public TwuHost {
 public:
  void ProcessMessages() override {}
  void Terminate() override { ++terminate_requests_; }
  std::uintptr_t MainWindowHandle() const override { return 0; }
  std::unique_ptr<TwuInfoDialog> CreateInfoDialog() override;

  int TerminateRequests() const { return terminate_requests_; }

 private:
  int terminate_requests_ = 0;
};

}  // namespace wu
