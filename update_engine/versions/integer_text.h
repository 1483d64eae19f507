// Whole numbers written as text, as the dotted version format reads each component.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace wu {

// Blanks (U+0020 only), an optional "+" or "-", then decimal digits or a hexadecimal number
// introduced by "$", "x", "X", "0x" or "0X"; nothing may follow. A decimal value must lie in the
// signed 32-bit range. A hexadecimal value must fit in 32 bits and is a signed 32-bit pattern
// ("$FFFFFFFF" is -1); a "-" negates that pattern with 32-bit wrap-around ("-$FFFFFFFF" is 1).
// Nothing when the text does not follow these rules.
std::optional<std::int32_t> IntegerFromText(std::u16string_view Text);

}  // namespace wu
