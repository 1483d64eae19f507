/*
 * Decides "newer" under three formats: dotted components read with IntegerFromText, raw code-unit
 * order, and decimals read with NumberFromText. Each returns true only when the published text is
 * strictly greater.
 */
#include "update_engine/versions/version_order.h"

#include <optional>

#include "update_engine/versions/integer_text.h"
#include "update_engine/versions/number_text.h"

namespace wu {
namespace {

// A failed conversion counts as 0, so "1.beta" equals "1.0" and the empty middle component of
// "1..2" is 0.
std::int32_t ComponentValue(std::u16string_view component) { return IntegerFromText(component).value_or(0); }

}  // namespace

bool StandardVersionIsNewer(std::u16string_view Current, std::u16string_view Published) {
  for (;;) {
    const std::size_t current_dot = Current.find(u'.');
    const std::size_t published_dot = Published.find(u'.');
    const std::int32_t current = ComponentValue(Current.substr(0, current_dot));
    const std::int32_t published = ComponentValue(Published.substr(0, published_dot));
    if (published > current) return true;
    if (published < current) return false;
    // Only the current version ends the loop: "1.2" against published "1.2.5" is not newer, as the
    // third published component is never read.
    if (current_dot == std::u16string_view::npos) return false;
    Current.remove_prefix(current_dot + 1);
    // When the published text has no dot left it is not advanced: current "1.0.5" against
    // published "1" compares 1 with 1, then 1 with 0, and returns true.
    if (published_dot != std::u16string_view::npos) Published.remove_prefix(published_dot + 1);
  }
}

bool StringVersionIsNewer(std::u16string_view Current, std::u16string_view Published) {
  // char16_t is unsigned, so this orders by code unit value with the shorter prefix first.
  return Published.compare(Current) > 0;
}

bool NumberVersionIsNewer(std::u16string_view Current, std::u16string_view Published) {
  const std::optional<double> current = NumberFromText(Current);
  if (!current) return false;
  const std::optional<double> published = NumberFromText(Published);
  return published && *published > *current;
}

}  // namespace wu
