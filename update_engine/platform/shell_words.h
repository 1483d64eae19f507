// Splitting a parameter text into program arguments the way a POSIX shell splits words, and
// nothing more: no expansion, substitution, globbing, redirection or command separation, so a
// text from a web page can never run a command of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wu::platform {

// Blanks (space, tab, newline) separate words. A backslash outside quotes keeps the next
// character literally (backslash-newline joins lines). Single quotes keep everything up to the
// next single quote. Double quotes keep everything up to the next unescaped double quote, where
// a backslash escapes only \ " $ ` and newline. Every other character, ";", "|", "&", "$",
// "`", "*", "~", "#" and the like included, is an ordinary character of a word.
// Nothing when a quote is not closed, the text ends with a lone backslash, or it holds a NUL
// (which no argument can carry).
std::optional<std::vector<std::string>> SplitShellWords(std::string_view text);

}  // namespace wu::platform
