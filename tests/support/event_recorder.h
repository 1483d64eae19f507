// Records every event a component raises, with its arguments, in the order raised, and gives
// scripted answers to the events that ask something.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "update_engine/model/wu_host.h"
#include "update_engine/model/wu_web_update.h"

namespace wu::testing {

// Entries look like "OnDownload total=3000 downloaded=1025" or "OnClientFileExists
// file=/tmp/a.run overwrite=true"; a termination request is recorded as "Terminate".
class EventRecorder {
 public:
  // Answers; the defaults go on with the update and suppress the information dialog.
  bool can_update = true;
  bool show_info = false;
  // Called with the var arguments after they were recorded.
  std::function<void(Text& FileName)> on_get_client_file_name;
  std::function<void(Text& FileName, bool& Overwrite)> on_client_file_exists;
  std::function<void()> on_download;

  // Assigns every event of Component.
  void Attach(TwuWebUpdate& Component);
  void Record(std::string Entry) { events.push_back(std::move(Entry)); }

  std::vector<std::string> events;
};

// Information dialog that closes with a scripted result and remembers how it was set up.
class ScriptedDialog : public TwuInfoDialog {
 public:
  explicit ScriptedDialog(int Result) : result_(Result) {}
  void SetCheckForUpdate(bool Checked) override { checked_ = Checked; }
  bool CheckForUpdate() const override { return checked_; }
  void SetCaptions(const Text&, const Text&, const Text&) override {}
  void Navigate(const Text& URL) override { navigated_to = URL; }
  int ShowModal() override { return result_; }

  Text navigated_to;

 private:
  int result_;
  bool checked_ = false;
};

// Headless host that records termination requests into an EventRecorder and, once given a
// dialog result, makes a ScriptedDialog closing with it (without one it has no dialog).
class EventRecordingHost : public TwuHeadlessHost {
 public:
  explicit EventRecordingHost(EventRecorder& Recorder) : recorder_(Recorder) {}
  void Terminate() override;
  std::unique_ptr<TwuInfoDialog> CreateInfoDialog() override;

  int dialog_result = mrNone;

 private:
  EventRecorder& recorder_;
};

}  // namespace wu::testing
