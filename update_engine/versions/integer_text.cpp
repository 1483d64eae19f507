/*
 * Reads one whole number for a version component. Blanks and a single sign are stripped first. A
 * hexadecimal introducer then selects a 32-bit pattern reading; otherwise the reading is decimal
 * and bounded to the signed 32-bit range. Each step returns nothing at the first character or
 * value it cannot accept.
 */
#include "update_engine/versions/integer_text.h"

#include "update_engine/versions/text_scan.h"

namespace wu {
namespace {

constexpr std::uint64_t kMaxPattern = 0xFFFFFFFFu;
constexpr std::uint64_t kMaxMagnitude = 0x80000000u;  // of a negative decimal value

int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Length of the hexadecimal introducer at the start of the text, 0 when there is none.
std::size_t HexIntroducer(std::u16string_view text) {
  // The two-unit forms are tested first, because "0x1F" would otherwise go down the decimal path
  // and fail at the "x".
  if (text.starts_with(u"0x") || text.starts_with(u"0X")) return 2;
  if (text.starts_with(u"$") || text.starts_with(u"x") || text.starts_with(u"X")) return 1;
  return 0;
}

std::optional<std::int32_t> Hexadecimal(std::u16string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char16_t c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(digit);
    // Checked after every digit, so the value never exceeds 32 bits before the next multiply and
    // the 64-bit sum cannot overflow; "$100000000" fails at its ninth digit.
    if (value > kMaxPattern) return std::nullopt;
  }
  std::uint32_t pattern = static_cast<std::uint32_t>(value);
  // Unsigned negation wraps around: "-$1" gives the pattern 0xFFFFFFFF, read as -1, and
  // "-$80000000" stays 0x80000000, the lowest int32.
  if (negative) pattern = 0u - pattern;
  return static_cast<std::int32_t>(pattern);
}

std::optional<std::int32_t> Decimal(std::u16string_view digits, bool negative) {
  // The digits must reach the end, so "12a", "1 " and "- 5" (a blank after the sign) all fail.
  if (digits.empty() || SkipDigits(digits) != digits.size()) return std::nullopt;
  // The negative limit is one larger, so "-2147483648" converts and "2147483648" does not.
  const std::uint64_t limit = negative ? kMaxMagnitude : kMaxMagnitude - 1;
  std::uint64_t magnitude = 0;
  for (char16_t c : digits) {
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - u'0');
    if (magnitude > limit) return std::nullopt;
  }
  const std::int64_t value =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::optional<std::int32_t> IntegerFromText(std::u16string_view Text) {
  std::u16string_view rest = Text.substr(SkipBlanks(Text));
  const bool negative = rest.starts_with(u'-');
  // Only one sign is removed, so "--5" or "+-5" reach Decimal with a sign left over and fail.
  if (negative || rest.starts_with(u'+')) rest.remove_prefix(1);
  const std::size_t introducer = HexIntroducer(rest);
  if (introducer > 0) return Hexadecimal(rest.substr(introducer), negative);
  return Decimal(rest, negative);
}

}  // namespace wu
