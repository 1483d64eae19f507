/*
 * EventRecorder::Attach installs a handler on every event of the component. Each handler appends
 * one line of the form "Name arg=value ..." to events. Handlers with var arguments then apply the
 * scripted answers (can_update, show_info) or the test's hooks. EventRecordingHost records
 * "Terminate" after the base host has handled the request. Once dialog_result is set, it hands out
 * a ScriptedDialog instead of the headless host's dialog.
 */
#include "tests/support/event_recorder.h"

#include "update_engine/text/utf.h"

namespace wu::testing {
namespace {

// Each overload emits a leading space, so arguments chain directly after the event name; Text is
// converted to UTF-8, and bools print as true or false.
std::string Arg(const char* name, const Text& value) { return std::string(" ") + name + "=" + ToUtf8(value); }
std::string Arg(const char* name, bool value) {
  return std::string(" ") + name + "=" + (value ? "true" : "false");
}
std::string Arg(const char* name, std::int32_t value) {
  return std::string(" ") + name + "=" + std::to_string(value);
}

}  // namespace

void EventRecorder::Attach(TwuWebUpdate& Component) {
  Component.SetOnBeforeGetInfo([this](TwuWebUpdate&) { Record("OnBeforeGetInfo"); });
  Component.SetOnAfterGetInfo([this](TwuWebUpdate&) { Record("OnAfterGetInfo"); });
  Component.SetOnDownload([this](TwuWebUpdate&, std::int32_t Total, std::int32_t Downloaded) {
    Record("OnDownload" + Arg("total", Total) + Arg("downloaded", Downloaded));
    // The hook runs after the line is recorded, so a test that aborts there still sees this
    // progress entry.
    if (on_download) on_download();
  });
  Component.SetOnDownloadError([this](TwuWebUpdate&) { Record("OnDownloadError"); });
  Component.SetOnNoUpdateFound([this](TwuWebUpdate&) { Record("OnNoUpdateFound"); });
  Component.SetOnUpdateAvailable(
      [this](TwuWebUpdate&, const Text& ActualVersion, const Text& NewVersion, bool& CanUpdate) {
        Record("OnUpdateAvailable" + Arg("actual", ActualVersion) + Arg("new", NewVersion) +
               Arg("canupdate", CanUpdate));
        // The recorded value is the one the component passed in; only afterwards is it replaced by
        // the scripted answer.
        CanUpdate = can_update;
      });
  Component.SetOnBeforeShowInfo([this](TwuWebUpdate&, bool& ShowInfo, bool& CheckForUpdate) {
    Record("OnBeforeShowInfo" + Arg("showinfo", ShowInfo) + Arg("checkforupdate", CheckForUpdate));
    // Only ShowInfo is answered; CheckForUpdate is recorded but left as the component set it.
    ShowInfo = show_info;
  });
  Component.SetOnAfterShowInfo([this](TwuWebUpdate&, bool CheckForUpdate) {
    Record("OnAfterShowInfo" + Arg("checkforupdate", CheckForUpdate));
  });
  Component.SetOnGetClientFileName([this](TwuWebUpdate&, Text& FileName) {
    Record("OnGetClientFileName" + Arg("file", FileName));
    // The hook may change FileName, but the entry keeps the name as it was offered.
    if (on_get_client_file_name) on_get_client_file_name(FileName);
  });
  Component.SetOnClientFileExists([this](TwuWebUpdate&, Text& FileName, bool& Overwrite) {
    Record("OnClientFileExists" + Arg("file", FileName) + Arg("overwrite", Overwrite));
    if (on_client_file_exists) on_client_file_exists(FileName, Overwrite);
  });
  Component.SetOnBeforeDownload(
      [this](TwuWebUpdate&, const Text& FileName) { Record("OnBeforeDownload" + Arg("file", FileName)); });
  Component.SetOnAfterDownload(
      [this](TwuWebUpdate&, const Text& FileName) { Record("OnAfterDownload" + Arg("file", FileName)); });
  Component.SetOnCannotExecute([this](TwuWebUpdate&) { Record("OnCannotExecute"); });
}

void EventRecordingHost::Terminate() {
  // The base handling runs first, so the entry lands after anything it triggers.
  TwuHeadlessHost::Terminate();
  recorder_.Record("Terminate");
}

std::unique_ptr<TwuInfoDialog> EventRecordingHost::CreateInfoDialog() {
  // mrNone means no script was set, so the headless host's own behaviour is kept.
  if (dialog_result == mrNone) return TwuHeadlessHost::CreateInfoDialog();
  return std::make_unique<ScriptedDialog>(dialog_result);
}

}  // namespace wu::testing
