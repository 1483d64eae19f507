// The text that a tag name or a tag value stands for on a line of the information page.
#pragma once

#include <cstddef>
#include <string_view>

#include "update_engine/model/wu_types.h"

namespace wu {

// Width of the window in which the closing double quote is looked for: a name or a value has at
// most one character less.
inline constexpr std::size_t kQuotedTextWindow = 255;

// The characters of the line from the 0-based position Start up to, not including, the first
// double quote among the kQuotedTextWindow characters that start there. Empty when that window
// holds no double quote, or when Start lies at or beyond the end of the line.
Text QuotedTextAt(std::u16string_view Line, std::size_t Start);

}  // namespace wu
