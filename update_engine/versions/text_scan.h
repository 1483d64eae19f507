// Small scanning steps shared by the version conversions.
#pragma once

#include <cstddef>
#include <string_view>

namespace wu {

// Number of leading blanks; only U+0020 counts as a blank.
std::size_t SkipBlanks(std::u16string_view text, std::size_t from = 0);
// Number of ASCII decimal digits that start at From.
std::size_t SkipDigits(std::u16string_view text, std::size_t from = 0);

}  // namespace wu
