/*
 * Builds the update component from the parsed command line, runs one check and turns what happened
 * into summary lines and an exit status. RunCheck wires one Output into a PrintingHost and the
 * event printer, which fill a shared EventTally while the check runs. When a download is asked
 * for, the after-download handler is wrapped so the fetched file is verified. Configuration and
 * handlers must be in place before CheckForAnUpdate; the summary and ExitStatus read the tally,
 * verdict and result afterwards.
 */
#include "tools/wu-check/run_check.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include "tools/wu-check/event_printer.h"
#include "tools/wu-check/output.h"
#include "tools/wu-check/summary.h"
#include "update_engine/model/wu_web_update.h"

namespace wu::check_tool {
namespace {

void Configure(TwuWebUpdate& component, const CheckArguments& args) {
  component.ProductInfo().SetURL(args.url);
  component.ProductInfo().SetVersion(args.installed_version);
  component.ProductInfo().SetVersionFormat(args.format);
  component.SetHTTPPort(args.port);
  component.SetUserName(args.user);
  component.SetPassword(args.password);
  component.SetTargetFolder(args.target_folder);
  // Options start from uoTerminate alone; running and overwriting are added only when the
  // arguments ask for them.
  TwuUpdateOptions options = {uoTerminate};
  if (args.run) options.Include(uoRunUpdate);
  if (args.overwrite) options.Include(uoOverwrite);
  component.SetOptions(options);
  component.SetTrustedKeys(args.trusted_keys);
}

// Verifies a file that arrived in full right after its download, before the component may start
// it, so that the report is about the very file that was fetched.
void VerifyAfterDownload(TwuWebUpdate& component, std::optional<authenticity::Verdict>& signature) {
  // Wraps whatever handler is attached at this moment, so this must run after AttachEventPrinter;
  // the kept handler prints its line before verification starts.
  TDownloadFileEvent print = component.OnAfterDownload();
  component.SetOnAfterDownload([print, &signature](TwuWebUpdate& Sender, const Text& FileName) {
    if (print) print(Sender, FileName);
    // A failed transfer leaves the verdict empty, so the summary then prints no Signature line.
    if (Sender.DownloadResult()) signature = Sender.VerifyDownloadedFile();
  });
}

// For example, a newer version with download asked and result false gives 2, with no download
// asked it gives 0; no newer version and no_update_found gives 1.
int ExitStatus(const EventTally& tally, bool download, bool result, bool failed) {
  if (failed || tally.error_raised || tally.cannot_execute) return 2;
  if (tally.newer_published) return !download || result ? 0 : 2;
  return tally.no_update_found ? 1 : 2;
}

}  // namespace

int RunCheck(const CheckArguments& Arguments) {
  Output out(Arguments.quiet, StandardErrorIsTerminal());
  TwuWebUpdate component(std::make_shared<PrintingHost>(out));
  Configure(component, Arguments);
  EventTally tally;
  AttachEventPrinter(component, out, tally, Arguments.download);
  std::optional<authenticity::Verdict> signature;
  if (Arguments.download) VerifyAfterDownload(component, signature);

  bool result = false;
  bool failed = false;
  try {
    result = component.CheckForAnUpdate();
  } catch (const std::exception& error) {
    // Clears any drawn bar before the error line is written to standard error.
    out.EndProgress();
    std::fprintf(stderr, "wu-check: %s\n", error.what());
    failed = true;
  }
  PrintSummary(out, component, signature, result);
  return ExitStatus(tally, Arguments.download, result, failed);
}

}  // namespace wu::check_tool
