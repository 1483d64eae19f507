// wu-check: runs one update check against a vendor's update information page and prints what
// happens, for vendors and for scripts.
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "tools/wu-check/arguments.h"
#include "tools/wu-check/escape.h"
#include "tools/wu-check/run_check.h"
#include "update_engine/text/utf.h"

namespace {

constexpr int kUsageErrorStatus = 64;

}  // namespace

int main(int argc, char** argv) {
  using namespace wu::check_tool;
  const ParsedArguments parsed = ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (std::holds_alternative<HelpRequested>(parsed)) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (const auto* error = std::get_if<UsageError>(&parsed)) {
    // The message may quote an argument: keep it on one line.
    const std::string message = EscapeForOutput(wu::FromUtf8(error->message));
    std::fprintf(stderr, "wu-check: %s (see wu-check --help)\n", message.c_str());
    return kUsageErrorStatus;
  }
  return RunCheck(std::get<CheckArguments>(parsed));
}
