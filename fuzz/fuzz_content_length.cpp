// The Content-Length value as the transfer converts it, checked against a plain reading of the
// decimal form.
#include <charconv>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "update_engine/transfer/content_length.h"

namespace {

// The value of blanks, an optional sign and decimal digits, when the text is just that.
std::optional<long long> PlainDecimal(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  text.remove_prefix(first == std::string_view::npos ? text.size() : first);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  long long value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return negative ? -value : value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Header bytes reach the conversion one for one, as the HTTP layer hands them over.
  const std::string_view bytes = wu::fuzz::Bytes(data, size);
  std::u16string text;
  for (const char byte : bytes) text.push_back(static_cast<unsigned char>(byte));
  const std::optional<std::int32_t> value = wu::transfer::ConvertContentLength(text);

  const std::optional<long long> expected = PlainDecimal(bytes);
  if (expected) {
    const bool fits = *expected >= INT32_MIN && *expected <= INT32_MAX;
    if (fits != value.has_value()) std::abort();
    if (fits && *value != *expected) std::abort();
  }
  return 0;
}
