/*
 * Cuts out the text before the first double quote found within a fixed window from a start
 * position.
 */
#include "update_engine/page/quoted_text.h"

namespace wu {

Text QuotedTextAt(std::u16string_view Line, std::size_t Start) {
  if (Start >= Line.size()) return Text();
  // substr clamps the count, so near the end of the line the window just gets shorter.
  const std::u16string_view window = Line.substr(Start, kQuotedTextWindow);
  const std::size_t quote = window.find(u'"');
  if (quote == std::u16string_view::npos) return Text();
  return Text(window.substr(0, quote));
}

}  // namespace wu
