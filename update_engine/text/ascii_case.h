// Letter case of the 26 ASCII letters only; every other character is left as it is, so a
// changed copy keeps the positions of the original.
#pragma once

#include <string_view>

#include "update_engine/model/wu_types.h"

namespace wu {

constexpr char16_t AsciiUpper(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

// Copy of the text in which a to z became A to Z.
Text AsciiUpperCopy(std::u16string_view text);

}  // namespace wu
