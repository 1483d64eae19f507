// Runs a program to its end and collects what it wrote, for tests of the command-line tools.
#pragma once

#include <string>
#include <vector>

namespace wu::testing {

struct ProcessResult {
  int exit_status = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs Program with Args (Args[0] is the first argument, not the program name), standard input
// from /dev/null. With StderrOnTerminal, standard error is a pseudo-terminal whose output lands
// in err.
ProcessResult RunProcess(const std::string& Program, const std::vector<std::string>& Args,
                         bool StderrOnTerminal = false);

}  // namespace wu::testing
