/*
 * Copies each view that ForEachLine yields into an owned line, in order.
 */
#include "update_engine/text/text_lines.h"

namespace wu {

TextLines SplitLines(std::u16string_view text) {
  TextLines lines;
  ForEachLine(text, [&lines](std::u16string_view line) { lines.emplace_back(line); });
  return lines;
}

}  // namespace wu
