// The updater's run: the main window is created, shown and activated, and the event loop runs
// until termination is requested. The run always ends normally; the process exits with 0.
#pragma once

#include "updater/updater_settings.h"

namespace updater {

// Needs a QApplication. Returns once the program is to end.
void RunUpdater(const TUpdaterSettings& Settings);

}  // namespace updater
