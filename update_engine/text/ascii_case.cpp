/*
 * Upper-cases a copy character by character with AsciiUpper, keeping its length.
 */
#include "update_engine/text/ascii_case.h"

#include <algorithm>

namespace wu {

Text AsciiUpperCopy(std::u16string_view text) {
  Text copy(text);
  std::transform(copy.begin(), copy.end(), copy.begin(), AsciiUpper);
  return copy;
}

}  // namespace wu
