// The three version comparisons and the number conversions under them.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "update_engine/versions/integer_text.h"
#include "update_engine/versions/number_text.h"
#include "update_engine/versions/version_order.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [current, published] = wu::fuzz::TwoTexts(wu::fuzz::Bytes(data, size));

  wu::StandardVersionIsNewer(current, published);
  wu::StandardVersionIsNewer(published, current);
  // A strict order: never newer both ways, and never newer than itself.
  if (wu::StringVersionIsNewer(current, published) && wu::StringVersionIsNewer(published, current))
    std::abort();
  if (wu::StringVersionIsNewer(current, current)) std::abort();
  if (wu::NumberVersionIsNewer(current, published) && wu::NumberVersionIsNewer(published, current))
    std::abort();
  if (wu::NumberVersionIsNewer(current, current)) std::abort();

  for (const wu::Text* text : {&current, &published}) {
    wu::IntegerFromText(*text);
    wu::NumberFromText(*text);
  }
  return 0;
}
