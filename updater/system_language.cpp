/*
 * Finds the locale that decides the messages' language, first in the environment and then in
 * locale files, and maps its language code to a Windows language identifier through a fixed table.
 * MessagesLocaleName searches, taking the environment as a function; GetSystemDefaultUILanguage
 * supplies getenv and two fixed file paths.
 */
#include "updater/system_language.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace updater {
namespace {

constexpr const char* kMessagesVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
// Shifted left by 10, so every identifier found in the table is 0x0400 plus its primary code.
constexpr std::uint16_t kSubLanguageDefault = 0x01;

// ISO 639 codes and the primary language identifiers that Windows gives them.
constexpr std::pair<std::string_view, std::uint16_t> kPrimaryLanguages[] = {
    {"af", 0x36},  {"am", 0x5E},  {"ar", 0x01},  {"arn", 0x7A}, {"as", 0x4D},  {"az", 0x2C},  {"ba", 0x6D},
    {"be", 0x23},  {"bg", 0x02},  {"bn", 0x45},  {"bo", 0x51},  {"br", 0x7E},  {"bs", 0x1A},  {"ca", 0x03},
    {"chr", 0x5C}, {"co", 0x83},  {"cs", 0x05},  {"cy", 0x52},  {"da", 0x06},  {"de", 0x07},  {"dsb", 0x2E},
    {"dv", 0x65},  {"el", 0x08},  {"en", 0x09},  {"es", 0x0A},  {"et", 0x25},  {"eu", 0x2D},  {"fa", 0x29},
    {"ff", 0x67},  {"fi", 0x0B},  {"fil", 0x64}, {"fo", 0x38},  {"fr", 0x0C},  {"fy", 0x62},  {"ga", 0x3C},
    {"gd", 0x91},  {"gl", 0x56},  {"gn", 0x74},  {"gsw", 0x84}, {"gu", 0x47},  {"ha", 0x68},  {"haw", 0x75},
    {"he", 0x0D},  {"hi", 0x39},  {"hr", 0x1A},  {"hsb", 0x2E}, {"hu", 0x0E},  {"hy", 0x2B},  {"id", 0x21},
    {"ig", 0x70},  {"ii", 0x78},  {"is", 0x0F},  {"it", 0x10},  {"iu", 0x5D},  {"ja", 0x11},  {"ka", 0x37},
    {"kk", 0x3F},  {"kl", 0x6F},  {"km", 0x53},  {"kn", 0x4B},  {"ko", 0x12},  {"kok", 0x57}, {"ks", 0x60},
    {"ku", 0x92},  {"ky", 0x40},  {"la", 0x76},  {"lb", 0x6E},  {"lo", 0x54},  {"lt", 0x27},  {"lv", 0x26},
    {"mi", 0x81},  {"mk", 0x2F},  {"ml", 0x4C},  {"mn", 0x50},  {"mni", 0x58}, {"moh", 0x7C}, {"mr", 0x4E},
    {"ms", 0x3E},  {"mt", 0x3A},  {"my", 0x55},  {"nb", 0x14},  {"ne", 0x61},  {"nl", 0x13},  {"nn", 0x14},
    {"no", 0x14},  {"nso", 0x6C}, {"oc", 0x82},  {"om", 0x72},  {"or", 0x48},  {"pa", 0x46},  {"pap", 0x79},
    {"pl", 0x15},  {"prs", 0x8C}, {"ps", 0x63},  {"pt", 0x16},  {"quz", 0x6B}, {"rm", 0x17},  {"ro", 0x18},
    {"ru", 0x19},  {"rw", 0x87},  {"sa", 0x4F},  {"sah", 0x85}, {"sd", 0x59},  {"se", 0x3B},  {"si", 0x5B},
    {"sk", 0x1B},  {"sl", 0x24},  {"so", 0x77},  {"sq", 0x1C},  {"sr", 0x1A},  {"st", 0x30},  {"sv", 0x1D},
    {"sw", 0x41},  {"syr", 0x5A}, {"ta", 0x49},  {"te", 0x4A},  {"tg", 0x28},  {"th", 0x1E},  {"ti", 0x73},
    {"tk", 0x42},  {"tn", 0x32},  {"tr", 0x1F},  {"ts", 0x31},  {"tt", 0x44},  {"tzm", 0x5F}, {"ug", 0x80},
    {"uk", 0x22},  {"ur", 0x20},  {"uz", 0x43},  {"ve", 0x33},  {"vi", 0x2A},  {"wo", 0x88},  {"xh", 0x34},
    {"yo", 0x6A},  {"zh", 0x04},  {"zu", 0x35},
};

std::string Trim(std::string_view text) {
  // CR is stripped too, so a file with CR LF line endings gives the same values.
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

std::string Unquote(std::string value) {
  // Only a matching pair is removed: "de_DE" loses its quotes, while "de_DE' is kept as it is.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// The first non-empty messages variable assigned in a file of shell-style assignments.
std::string LocaleNameInFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::string found[std::size(kMessagesVariables)];
  while (std::getline(in, line)) {
    std::string assignment = Trim(line);
    // A leading "export " is dropped before the name is read, so export LANG=ru_RU counts as LANG.
    if (assignment.rfind("export ", 0) == 0) assignment = Trim(std::string_view(assignment).substr(7));
    const auto equals = assignment.find('=');
    if (assignment.empty() || assignment.front() == '#' || equals == std::string::npos) continue;
    const std::string name = assignment.substr(0, equals);
    for (std::size_t i = 0; i < std::size(kMessagesVariables); ++i) {
      // A later assignment of the same variable in the file replaces an earlier one, even with an
      // empty value.
      if (name == kMessagesVariables[i])
        found[i] = Unquote(Trim(std::string_view(assignment).substr(equals + 1)));
    }
  }
  // Precedence follows kMessagesVariables, not the order in the file: LANG=de followed by
  // LC_ALL=fr gives fr.
  for (const std::string& value : found)
    if (!value.empty()) return value;
  return {};
}

}  // namespace

std::string MessagesLocaleName(const EnvironmentReader& environment,
                               const std::vector<std::filesystem::path>& files) {
  // A variable set to an empty string counts as unset; all three variables are tried before any
  // file.
  for (const char* name : kMessagesVariables) {
    if (std::optional<std::string> value = environment(name); value && !value->empty()) return *value;
  }
  for (const std::filesystem::path& file : files) {
    // A file that cannot be opened reads as having no assignments, and the next file is tried.
    if (std::string value = LocaleNameInFile(file); !value.empty()) return value;
  }
  return {};
}

std::uint16_t LanguageIdOfLocale(std::string_view locale) {
  // Only the text before the first '_', '.' or '@' is the code: "de_AT.UTF-8@euro" gives "de", and
  // "C" stays "C".
  std::string code(locale.substr(0, locale.find_first_of("_.@")));
  std::transform(code.begin(), code.end(), code.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  for (const auto& [language, primary] : kPrimaryLanguages) {
    // "de" finds 0x07 here and returns 0x0400 | 0x07 = 0x0407.
    if (language == code) return static_cast<std::uint16_t>(kSubLanguageDefault << 10 | primary);
  }
  // Also reached for "c" and for an empty code, since neither is in the table.
  return kLanguageEnglishUS;
}

std::uint16_t GetSystemDefaultUILanguage() {
  const EnvironmentReader environment = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  // The two files are read, in this order, only when none of the three variables is set and
  // non-empty.
  return LanguageIdOfLocale(MessagesLocaleName(environment, {"/etc/default/locale", "/etc/locale.conf"}));
}

}  // namespace updater
