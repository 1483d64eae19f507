/*
 * Assigns handlers to the events of a TwuWebUpdate. Each handler writes one line through Output,
 * four of them also set flags in an EventTally, and two write answers back to the component. Out
 * and Tally are captured by pointer, so both must outlive any call of the handlers. Text values
 * may come from the page, so they are escaped before printing.
 */
#include "tools/wu-check/event_printer.h"

#include <string>

#include "tools/wu-check/escape.h"

namespace wu::check_tool {
namespace {

// Each overload builds " name=value"; only the text overload escapes, since bools and numbers
// cannot hold control characters.
std::string Arg(const char* name, const Text& value) {
  return std::string(" ") + name + "=" + EscapeForOutput(value);
}
std::string Arg(const char* name, bool value) {
  return std::string(" ") + name + "=" + (value ? "true" : "false");
}
std::string Arg(const char* name, std::int32_t value) {
  return std::string(" ") + name + "=" + std::to_string(value);
}

}  // namespace

void PrintingHost::Terminate() {
  // The base Terminate runs first, then the line is printed.
  TwuHeadlessHost::Terminate();
  out_.Event("Terminate");
}

void AttachEventPrinter(TwuWebUpdate& Component, Output& Out, EventTally& Tally, bool AgreeToUpdate) {
  Output* out = &Out;
  EventTally* tally = &Tally;
  Component.SetOnBeforeGetInfo([out](TwuWebUpdate&) { out->Event("OnBeforeGetInfo"); });
  Component.SetOnAfterGetInfo([out](TwuWebUpdate&) { out->Event("OnAfterGetInfo"); });
  Component.SetOnDownload([out](TwuWebUpdate&, std::int32_t Total, std::int32_t Downloaded) {
    // Raised for every block: a quiet run must not pay for a line it drops.
    if (out->ShowsEvents()) out->Event("OnDownload" + Arg("total", Total) + Arg("downloaded", Downloaded));
    // Called even when quiet: Output draws the bar only if it was built with the progress bar on.
    out->Progress(Total, Downloaded);
  });
  Component.SetOnDownloadError([out, tally](TwuWebUpdate&) {
    tally->error_raised = true;
    out->Event("OnDownloadError");
  });
  Component.SetOnNoUpdateFound([out, tally](TwuWebUpdate&) {
    tally->no_update_found = true;
    out->Event("OnNoUpdateFound");
  });
  Component.SetOnUpdateAvailable([out, tally, AgreeToUpdate](TwuWebUpdate&, const Text& ActualVersion,
                                                             const Text& NewVersion, bool& CanUpdate) {
    tally->newer_published = true;
    out->Event("OnUpdateAvailable" + Arg("actual", ActualVersion) + Arg("new", NewVersion));
    // Answered after printing, so the line shows the versions the component reported, not this
    // answer.
    CanUpdate = AgreeToUpdate;
  });
  Component.SetOnBeforeShowInfo([out](TwuWebUpdate&, bool& ShowInfo, bool& CheckForUpdate) {
    out->Event("OnBeforeShowInfo" + Arg("showinfo", ShowInfo) + Arg("checkforupdate", CheckForUpdate));
    // Printed before it is overwritten, so the line shows the component's own ShowInfo, as in the
    // test's "showinfo=true".
    ShowInfo = false;
  });
  Component.SetOnAfterShowInfo([out](TwuWebUpdate&, bool CheckForUpdate) {
    out->Event("OnAfterShowInfo" + Arg("checkforupdate", CheckForUpdate));
  });
  Component.SetOnGetClientFileName(
      [out](TwuWebUpdate&, Text& FileName) { out->Event("OnGetClientFileName" + Arg("file", FileName)); });
  Component.SetOnClientFileExists([out](TwuWebUpdate&, Text& FileName, bool& Overwrite) {
    out->Event("OnClientFileExists" + Arg("file", FileName) + Arg("overwrite", Overwrite));
  });
  Component.SetOnBeforeDownload(
      [out](TwuWebUpdate&, const Text& FileName) { out->Event("OnBeforeDownload" + Arg("file", FileName)); });
  Component.SetOnAfterDownload(
      [out](TwuWebUpdate&, const Text& FileName) { out->Event("OnAfterDownload" + Arg("file", FileName)); });
  Component.SetOnCannotExecute([out, tally](TwuWebUpdate&) {
    tally->cannot_execute = true;
    out->Event("OnCannotExecute");
  });
}

}  // namespace wu::check_tool
