// One check with the component as the command line asks, its events and summary printed.
#pragma once

#include "tools/wu-check/arguments.h"

namespace wu::check_tool {

// Exit status of wu-check for a check that ran: 0 newer version published (and, when asked to
// download, downloaded in full), 1 no newer version, 2 failed.
int RunCheck(const CheckArguments& Arguments);

}  // namespace wu::check_tool
