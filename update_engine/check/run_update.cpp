// Step 12 of the check: the downloaded file is started only when it carries a valid minisign
// signature of a trusted publisher; then the application is asked to end.
#include <optional>
#include <string>
#include <system_error>

#include "update_engine/authenticity/update_file_check.h"
#include "update_engine/model/wu_web_update.h"
#include "update_engine/platform/shell_start.h"

namespace wu {
namespace {

// Start results of 32 or less, taken as unsigned, are failures.
bool Started(std::intptr_t result) { return static_cast<std::uintptr_t>(result) > 32; }

bool MadeExecutable(platform::UpdateFile& file) {
  try {
    file.MakeExecutable();
    return true;
  } catch (const std::system_error&) {
    return false;  // a file that cannot be made executable cannot be started
  }
}

}  // namespace

authenticity::CheckedUpdateFile TwuWebUpdate::CheckDownloadedFile() {
  // Without a trusted key nothing can pass, so the signature is not even fetched.
  std::optional<std::string> signature;
  if (!FTrustedKeys.empty()) {
    signature = FetchBytes(authenticity::SignatureURL(FUpdateURL), authenticity::kMaxSignatureFileSize);
  }
  return authenticity::CheckUpdateFile(FFileName, signature, FTrustedKeys);
}

authenticity::Verdict TwuWebUpdate::VerifyDownloadedFile() { return CheckDownloadedFile().verdict; }

void TwuWebUpdate::RunUpdate() {
  authenticity::CheckedUpdateFile checked = CheckDownloadedFile();

  // The name must still lead to the file that was checked, or something else would run.
  const bool started = checked.verdict.valid && MadeExecutable(*checked.file) &&
                       checked.file->IsNamedBy(FFileName) &&
                       Started(platform::ShellExecute(FHost->MainWindowHandle(), u"open", FFileName,
                                                      FRunParameters, u"", platform::SW_SHOWNORMAL));
  checked.file.reset();
  if (!started) DoCannotExecute();
  if (FOptions.Contains(uoTerminate)) FHost->Terminate();
}

}  // namespace wu
