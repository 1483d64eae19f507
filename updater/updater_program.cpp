/*
 * Locals are destroyed in reverse order, so signal handling ends before the window, and the window
 * before the host.
 */
#include "updater/updater_program.h"

#include "update_engine_qt/wu_qt_host.h"
#include "updater/close_on_signals.h"
#include "updater/update.h"

namespace updater {

void RunUpdater(const TUpdaterSettings& Settings) {
  auto host = std::make_shared<wu::TwuQtHost>();
  TForm18 Form18(host, Settings);
  TCloseOnSignals close_on_signals(Form18);
  Form18.show();
  host->Run();
}

}  // namespace updater
