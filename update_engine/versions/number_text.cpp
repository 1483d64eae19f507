#include "update_engine/versions/number_text.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

#include "update_engine/versions/text_scan.h"

namespace wu {
namespace {

// The parts of a number that passed the grammar, as views into the text.
struct NumberParts {
  bool negative = false;
  std::u16string_view whole;     // digits before the "."
  std::u16string_view fraction;  // digits after the "."
  bool negative_exponent = false;
  std::u16string_view exponent;  // digits of the exponent, empty when there is none
};

bool TakeSign(std::u16string_view text, std::size_t& pos) {
  if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) return text[pos++] == u'-';
  return false;
}

std::u16string_view TakeDigits(std::u16string_view text, std::size_t& pos) {
  const std::size_t count = SkipDigits(text, pos);
  const std::u16string_view digits = text.substr(pos, count);
  pos += count;
  return digits;
}

std::optional<NumberParts> SplitNumber(std::u16string_view text) {
  NumberParts parts;
  std::size_t pos = SkipBlanks(text);
  parts.negative = TakeSign(text, pos);
  if (pos == text.size()) return std::nullopt;
  parts.whole = TakeDigits(text, pos);
  if (pos < text.size() && text[pos] == u'.') {
    ++pos;
    parts.fraction = TakeDigits(text, pos);
  }
  if (pos < text.size() && (text[pos] == u'e' || text[pos] == u'E')) {
    ++pos;
    parts.negative_exponent = TakeSign(text, pos);
    parts.exponent = TakeDigits(text, pos);
    if (parts.exponent.empty()) return std::nullopt;
  }
  if (pos != text.size()) return std::nullopt;
  return parts;
}

void AppendDigits(std::string& out, std::u16string_view digits) {
  if (digits.empty()) out += '0';
  for (char16_t c : digits) out += static_cast<char>(c);
}

// The number in the form that std::from_chars reads, which never depends on the locale.
std::string PlainNumber(const NumberParts& parts) {
  std::string out;
  if (parts.negative) out += '-';
  AppendDigits(out, parts.whole);
  out += '.';
  AppendDigits(out, parts.fraction);
  out += 'e';
  if (parts.negative_exponent) out += '-';
  AppendDigits(out, parts.exponent);
  return out;
}

// True when the magnitude is below 1: the decimal exponent of the first significant digit is
// negative. Only asked for numbers that are not zero.
bool BelowOne(const NumberParts& parts) {
  constexpr std::int64_t kSaturation = 1'000'000'000'000;
  std::int64_t exponent = 0;
  for (char16_t c : parts.exponent) {
    exponent = exponent * 10 + (c - u'0');
    if (exponent > kSaturation) exponent = kSaturation;
  }
  if (parts.negative_exponent) exponent = -exponent;
  const std::size_t first_whole = parts.whole.find_first_not_of(u'0');
  if (first_whole != std::u16string_view::npos) {
    return exponent + static_cast<std::int64_t>(parts.whole.size() - first_whole) <= 0;
  }
  const std::size_t first_fraction = parts.fraction.find_first_not_of(u'0');
  return exponent - static_cast<std::int64_t>(first_fraction) <= 0;
}

}  // namespace

std::optional<double> NumberFromText(std::u16string_view Text) {
  const std::optional<NumberParts> parts = SplitNumber(Text);
  if (!parts) return std::nullopt;
  const std::string plain = PlainNumber(*parts);
  double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (end != plain.data() + plain.size()) return std::nullopt;
  if (error == std::errc()) return value;
  if (error == std::errc::result_out_of_range && BelowOne(*parts)) return parts->negative ? -0.0 : 0.0;
  return std::nullopt;
}

}  // namespace wu
