// Command line of wu-check.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "update_engine/model/wu_types.h"

namespace wu::check_tool {

struct CheckArguments {
  Text url;
  Text installed_version = u"1.0";
  TwuVersionFormat format = vfStandard;
  std::uint32_t port = 80;
  Text user;
  Text password;  // from the first line of --password-file only
  Text target_folder;
  bool overwrite = false;
  bool download = false;
  bool run = false;
  std::vector<Text> trusted_keys;  // from --trusted-key and --trusted-key-file, in given order
  bool quiet = false;
};

struct HelpRequested {};

// What is wrong with the command line, as one line naming the problem.
struct UsageError {
  std::string message;
};

using ParsedArguments = std::variant<CheckArguments, HelpRequested, UsageError>;

// Reads the arguments after the program name. Files named by --password-file and
// --trusted-key-file are read here, so that a missing file is a usage error.
ParsedArguments ParseArguments(const std::vector<std::string>& args);

// The --help text.
const char* UsageText();

}  // namespace wu::check_tool
