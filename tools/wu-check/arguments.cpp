/*
 * Turns wu-check's argument list into CheckArguments, a help request or a usage error. A table
 * maps each option name to whether it takes a value and to a setter. ParseArguments splits
 * "--name=value" or takes the next argument as the value, calls the setter, and returns at the
 * first error. Setters decode text as UTF-8 and read the files named by --password-file and
 * --trusted-key-file while parsing. Arguments that are not options are collected, and exactly one
 * must remain to become the URL.
 */
#include "tools/wu-check/arguments.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "update_engine/text/utf.h"

namespace wu::check_tool {
namespace {

// main prints this for --help; a test looks for every option name in it, so an option added to
// Options() belongs here too.
constexpr char kUsage[] =
    "Usage: wu-check [OPTIONS] URL\n"
    "Runs one update check against the update information page at URL and prints every event.\n"
    "\n"
    "  --installed-version TEXT   installed version (default \"1.0\")\n"
    "  --format standard|string|number\n"
    "                             how versions compare (default standard)\n"
    "  --port N                   port of the web server (default 80)\n"
    "  --user NAME                user name given to the web server\n"
    "  --password-file FILE       password, from the first line of FILE\n"
    "  --target-folder DIR        folder for the update file (default: the temporary folder)\n"
    "  --overwrite                replace an existing update file of the same name\n"
    "  --download                 download the update file when a newer version is published\n"
    "  --run                      start the downloaded file after the authenticity check\n"
    "  --trusted-key KEY          a trusted minisign public key (repeatable)\n"
    "  --trusted-key-file FILE    a minisign .pub file (repeatable)\n"
    "  --quiet                    no event lines, only the summary\n"
    "  --help                     this text\n"
    "\n"
    "Standard output: one line per event, then the summary and result=true|false.\n"
    "Control characters and \"\\\" in printed values are escaped (\\n, \\t, \\xHH, \\uHHHH, \\\\).\n"
    "Exit status: 0 a newer version is published (with --download: and it was downloaded in full),\n"
    "1 no newer version is published, 2 the check failed, 64 a usage error.\n";

using Setter = std::function<std::optional<UsageError>(CheckArguments&, std::string_view)>;

// For a flag, takes_value is false and the setter receives an empty view.
struct OptionRule {
  bool takes_value;
  Setter set;
};

// Builds "option: what", for example "--port: must be a number from 1 to 65535".
UsageError Problem(std::string_view option, std::string_view what) {
  return UsageError{std::string(option) + ": " + std::string(what)};
}

std::optional<Text> DecodeArgument(std::string_view value) { return DecodeUtf8(value); }

// The captured option is a string_view; in Options() it is always a string literal, which outlives
// the stored lambda.
Setter TextSetter(std::string_view option, Text CheckArguments::*field) {
  return [option, field](CheckArguments& a, std::string_view value) -> std::optional<UsageError> {
    std::optional<Text> text = DecodeArgument(value);
    if (!text) return Problem(option, "not valid UTF-8");
    a.*field = std::move(*text);
    return std::nullopt;
  };
}

Setter FlagSetter(bool CheckArguments::*field) {
  return [field](CheckArguments& a, std::string_view) -> std::optional<UsageError> {
    a.*field = true;
    return std::nullopt;
  };
}

// The first line of a file, without its line break; nothing when the file cannot be read.
std::optional<std::string> ReadFirstLine(const std::string& path, std::string& error) {
  // An empty file yields an empty line: getline fails with eof set, so the check passes. Any other
  // failure reports errno's text. A trailing '\r' is dropped so that CRLF files give the same
  // password.
  std::ifstream in(path, std::ios::binary);
  std::string line;
  if (!in || (!std::getline(in, line) && !in.eof())) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// The key line of a minisign .pub file: the first non-empty line that is not its comment.
std::optional<std::string> ReadPublicKeyLine(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines and lines starting "untrusted comment:" are skipped. The first other line is
    // taken as the key whatever it holds.
    if (line.empty() || line.starts_with("untrusted comment:")) continue;
    return line;
  }
  // Reached for a file of only comments or blank lines, as in the usage test with a single comment
  // line.
  error = "holds no public key";
  return std::nullopt;
}

std::optional<UsageError> SetFormat(CheckArguments& a, std::string_view value) {
  // Names match exactly, so "semver" or "Number" is a usage error.
  static const std::map<std::string_view, TwuVersionFormat> formats = {
      {"standard", vfStandard}, {"string", vfString}, {"number", vfNumber}};
  const auto found = formats.find(value);
  if (found == formats.end()) return Problem("--format", "must be standard, string or number");
  a.format = found->second;
  return std::nullopt;
}

std::optional<UsageError> SetPort(CheckArguments& a, std::string_view value) {
  unsigned port = 0;
  // Each case is rejected: "http" gives invalid_argument, "65536" parses but exceeds 65535, "0" is
  // below 1, and "80x" leaves end short of the last character. A leading sign is not accepted for
  // an unsigned target.
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
  if (value.empty() || ec != std::errc() || end != value.data() + value.size() || port < 1 || port > 65535)
    return Problem("--port", "must be a number from 1 to 65535");
  a.port = port;
  return std::nullopt;
}

std::optional<UsageError> SetPasswordFile(CheckArguments& a, std::string_view value) {
  std::string error;
  const std::optional<std::string> line = ReadFirstLine(std::string(value), error);
  if (!line) return Problem("--password-file", "cannot read " + std::string(value) + ": " + error);
  std::optional<Text> password = DecodeArgument(*line);
  if (!password) return Problem("--password-file", "the password is not valid UTF-8");
  a.password = std::move(*password);
  return std::nullopt;
}

std::optional<UsageError> AddTrustedKey(CheckArguments& a, std::string_view value) {
  std::optional<Text> key = DecodeArgument(value);
  // Only UTF-8 validity and non-emptiness are checked here, so "--trusted-key=" is refused but any
  // other text is stored as a key.
  if (!key || key->empty()) return Problem("--trusted-key", "needs the base64 line of a public key");
  a.trusted_keys.push_back(std::move(*key));
  return std::nullopt;
}

std::optional<UsageError> AddTrustedKeyFile(CheckArguments& a, std::string_view value) {
  std::string error;
  const std::optional<std::string> line = ReadPublicKeyLine(std::string(value), error);
  if (!line) return Problem("--trusted-key-file", std::string(value) + ": " + error);
  std::optional<Text> key = DecodeArgument(*line);
  if (!key) return Problem("--trusted-key-file", std::string(value) + ": the key is not valid UTF-8");
  a.trusted_keys.push_back(std::move(*key));
  return std::nullopt;
}

// Built once on first use. "--help" is not in it, because ParseArguments handles it before the
// lookup.
const std::map<std::string_view, OptionRule>& Options() {
  static const std::map<std::string_view, OptionRule> options = {
      {"--installed-version", {true, TextSetter("--installed-version", &CheckArguments::installed_version)}},
      {"--format", {true, SetFormat}},
      {"--port", {true, SetPort}},
      {"--user", {true, TextSetter("--user", &CheckArguments::user)}},
      {"--password-file", {true, SetPasswordFile}},
      {"--target-folder", {true, TextSetter("--target-folder", &CheckArguments::target_folder)}},
      {"--overwrite", {false, FlagSetter(&CheckArguments::overwrite)}},
      {"--download", {false, FlagSetter(&CheckArguments::download)}},
      {"--run", {false, FlagSetter(&CheckArguments::run)}},
      {"--trusted-key", {true, AddTrustedKey}},
      {"--trusted-key-file", {true, AddTrustedKeyFile}},
      {"--quiet", {false, FlagSetter(&CheckArguments::quiet)}},
  };
  return options;
}

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& args) {
  CheckArguments parsed;
  std::vector<std::string_view> positional;
  bool options_ended = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" and everything after "--" count as positional, so a URL beginning with "-" needs
    // "--" before it.
    if (options_ended || !arg.starts_with("-") || arg == "-") {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    // Returns at once, so "--help --bogus" prints help, while "--bogus --help" has already failed
    // as an unknown option.
    if (arg == "--help") return HelpRequested{};

    // "--name value" and "--name=value" are both accepted.
    const std::size_t equals = arg.find('=');
    // name is the text before '=', or the whole argument when there is none, so "--port=0" looks
    // up "--port" with the value "0".
    const std::string_view name = arg.substr(0, equals);
    const auto option = Options().find(name);
    // The name is quoted raw and may hold a newline, as in "--bad\noption"; main escapes the
    // message before printing it.
    if (option == Options().end()) return UsageError{"unknown option " + std::string(name)};

    std::string_view value;
    if (option->second.takes_value) {
      if (equals != std::string_view::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        // The next argument is taken even if it starts with "-": "--user --quiet" sets the user to
        // "--quiet".
        value = args[++i];
      } else {
        return Problem(name, "needs a value");
      }
    } else if (equals != std::string_view::npos) {
      return Problem(name, "takes no value");
    }
    // Setters run in command-line order, so a later --port overrides an earlier one and trusted
    // keys accumulate in the order given.
    if (std::optional<UsageError> error = option->second.set(parsed, value)) return *error;
  }

  if (positional.empty()) return UsageError{"missing URL"};
  if (positional.size() > 1) return UsageError{"more than one URL given: " + std::string(positional[1])};
  std::optional<Text> url = DecodeArgument(positional.front());
  // An empty argument does not start with "-", so it is positional, and it is rejected here.
  if (!url || url->empty()) return UsageError{"URL: not valid UTF-8 or empty"};
  parsed.url = std::move(*url);
  return parsed;
}

const char* UsageText() { return kUsage; }

}  // namespace wu::check_tool
