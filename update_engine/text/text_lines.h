// Splitting a text into lines.
#pragma once

#include <string_view>

#include "update_engine/model/wu_types.h"

namespace wu {

// Calls EachLine with every line of Text, in order: CR LF, a lone CR and a lone LF each end a
// line; a final line without a break is a line; a break at the very end adds no empty line; a
// NUL ends the text. Works on bytes as well as on characters, since the three are ASCII.
template <typename Char, typename EachLine>
void ForEachLine(std::basic_string_view<Char> text, EachLine&& each_line) {
  std::size_t i = 0;
  while (i < text.size() && text[i] != Char('\0')) {
    const std::size_t start = i;
    while (i < text.size() && text[i] != Char('\r') && text[i] != Char('\n') && text[i] != Char('\0')) ++i;
    each_line(text.substr(start, i - start));
    if (i < text.size() && text[i] == Char('\r')) ++i;
    if (i < text.size() && text[i] == Char('\n')) ++i;
  }
}

// The lines of Text, split as ForEachLine does.
TextLines SplitLines(std::u16string_view text);

}  // namespace wu
