/*
 * Converts a UTF-16 Text to UTF-8 with control characters and the backslash escaped. Runs of plain
 * code units are converted whole, and each escape is spliced between them.
 */
#include "tools/wu-check/escape.h"

#include <cstdio>

#include "update_engine/text/utf.h"

namespace wu::check_tool {
namespace {

std::string Hex(const char* format, unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// The escape for one code unit, or nothing when it prints as itself.
std::string EscapeOf(char16_t c) {
  switch (c) {
    case u'\\':
      return "\\\\";
    case u'\t':
      return "\\t";
    case u'\n':
      return "\\n";
    case u'\r':
      return "\\r";
    default:
      break;
  }
  if (c < 0x20 || c == 0x7F) return Hex("\\x%02X", c);
  if (c >= 0x80 && c <= 0x9F) return Hex("\\u%04X", c);
  return std::string();
}

}  // namespace

std::string EscapeForOutput(const Text& Value) {
  std::string out;
  std::size_t plain_start = 0;
  for (std::size_t i = 0; i < Value.size(); ++i) {
    const std::string escape = EscapeOf(Value[i]);
    if (escape.empty()) continue;
    // Only code units below 0xA0 are escaped, so a surrogate pair always stays inside one run and
    // ToUtf8 sees it whole.
    out += ToUtf8(std::u16string_view(Value).substr(plain_start, i - plain_start));
    out += escape;
    plain_start = i + 1;
  }
  out += ToUtf8(std::u16string_view(Value).substr(plain_start));
  return out;
}

}  // namespace wu::check_tool
