// Decimal numbers written as text, as the numeric version format reads them.
#pragma once

#include <optional>
#include <string_view>

namespace wu {

// Blanks (U+0020 only), an optional "+" or "-", digits, an optional "." with digits, and an
// optional exponent ("E" or "e", an optional sign, at least one digit); nothing may follow.
// Either run of digits of the mantissa may be empty, but something must follow the blanks and
// the sign ("." and "e5" read as 0). The separator is always ".", whatever the process locale.
// The value is rounded to the nearest double; one too small for a double becomes zero. Nothing
// when the text does not follow these rules or its value is too large for a double.
std::optional<double> NumberFromText(std::u16string_view Text);

}  // namespace wu
