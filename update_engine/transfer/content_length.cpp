/*
 * Parses a Content-Length text into a 32-bit signed value. The text goes through blanks, sign and
 * hex prefix, in that order. The digits build a 64-bit magnitude, and the range check comes after
 * the sign is applied, so the most negative value is accepted. Trailing blanks are not skipped and
 * make the text invalid.
 */
#include "update_engine/transfer/content_length.h"

namespace wu::transfer {
namespace {

int DigitValue(char16_t c, int base) {
  // Starting at base makes any character that is not a digit fail the final test, and "a" to "f"
  // fail it in base 10.
  int value = base;
  if (c >= u'0' && c <= u'9') value = c - u'0';
  if (c >= u'a' && c <= u'f') value = c - u'a' + 10;
  if (c >= u'A' && c <= u'F') value = c - u'A' + 10;
  return value < base ? value : -1;
}

// Length of a hexadecimal prefix at the start of Text, 0 when there is none.
std::size_t HexPrefixLength(std::u16string_view text) {
  if (text.starts_with(u"$") || text.starts_with(u"x") || text.starts_with(u"X")) return 1;
  if (text.starts_with(u"0x") || text.starts_with(u"0X")) return 2;
  return 0;
}

}  // namespace

std::optional<std::int32_t> ConvertContentLength(std::u16string_view text) {
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;  // magnitude of the most negative value
  const std::size_t first = text.find_first_not_of(u" \t");
  text.remove_prefix(first == std::u16string_view::npos ? text.size() : first);
  const bool negative = text.starts_with(u"-");
  if (negative || text.starts_with(u"+")) text.remove_prefix(1);
  const std::size_t prefix = HexPrefixLength(text);
  const int base = prefix > 0 ? 16 : 10;
  text.remove_prefix(prefix);
  if (text.empty()) return std::nullopt;

  std::int64_t magnitude = 0;
  for (const char16_t c : text) {
    const int digit = DigitValue(c, base);
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * base + digit;
    // Stopping as soon as the magnitude passes 2^31 keeps the 64-bit sum from overflowing on long
    // digit runs.
    if (magnitude > kLimit) return std::nullopt;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  // "-2147483648" gives -2^31 and is kept, while "2147483648" gives exactly 2^31 and is refused.
  if (value >= kLimit) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace wu::transfer
