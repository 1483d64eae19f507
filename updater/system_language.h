// The system's default user-interface language as a Windows language identifier (LANGID), the
// form in which the updater's language choice takes it. On Linux it comes from the locale: the
// first non-empty of LC_ALL, LC_MESSAGES and LANG, else the system's default locale.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

constexpr std::uint16_t kLanguageEnglishUS = 0x0409;

std::uint16_t GetSystemDefaultUILanguage();

// Reads an environment variable; nothing when unset.
using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;

// The locale name that decides the messages' language: the first non-empty of LC_ALL,
// LC_MESSAGES and LANG, else the same variables in the first of Files that sets one
// (shell-style assignments, as in /etc/default/locale); empty when none is found.
std::string MessagesLocaleName(const EnvironmentReader& environment,
                               const std::vector<std::filesystem::path>& files);

// The LANGID of a locale name such as "de_AT.UTF-8@euro": its language code turned into the
// Windows primary language with the default sublanguage. "C", "POSIX", an empty name and
// unknown languages give English (United States).
std::uint16_t LanguageIdOfLocale(std::string_view locale);

}  // namespace updater
