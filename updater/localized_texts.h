// The updater's own texts in its five languages, and the choice of the language.
#pragma once

#include <array>
#include <string_view>

namespace updater {

// 0 English, 1 Russian, 2 Spanish, 3 French, 4 German. 0 until DetectLanguage runs; only
// DetectLanguage writes it.
extern int LanguageIndex;

// Four groups of five, each group in LanguageIndex order: 0 window caption, 1 waiting message,
// 2 first and 3 second line of the error message. Entry 5 * group + language.
extern const std::array<std::u16string_view, 20> LocalizedTexts;

// Sets LanguageIndex from the system's default user-interface language.
void DetectLanguage();
// The language index for a Windows language identifier: only its low byte counts.
int LanguageIndexOf(unsigned LanguageId);
// Entry 5 * Group + LanguageIndex.
std::u16string_view LocalizedText(int Group);

}  // namespace updater
