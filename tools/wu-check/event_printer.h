// Prints the component's events as they are raised, gives wu-check's answers to the events that
// ask something, and remembers which outcomes were reported.
#pragma once

#include "tools/wu-check/output.h"
#include "update_engine/model/wu_host.h"
#include "update_engine/model/wu_web_update.h"

namespace wu::check_tool {

// What the events of one check told.
struct EventTally {
  bool error_raised = false;     // OnDownloadError
  bool newer_published = false;  // OnUpdateAvailable
  bool no_update_found = false;  // OnNoUpdateFound
  bool cannot_execute = false;   // OnCannotExecute
};

// Assigns every event of Component. OnUpdateAvailable answers CanUpdate = AgreeToUpdate;
// OnBeforeShowInfo answers ShowInfo = false; every other answer is left as the component gave it.
void AttachEventPrinter(TwuWebUpdate& Component, Output& Out, EventTally& Tally, bool AgreeToUpdate);

// Host without windows that prints a "Terminate" line when termination is requested.
class PrintingHost : public TwuHeadlessHost {
 public:
  explicit PrintingHost(Output& Out) : out_(Out) {}
  void Terminate() override;

 private:
  Output& out_;
};

}  // namespace wu::check_tool
