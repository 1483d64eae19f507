#include "update_engine/text/text_lines.h"

namespace wu {

TextLines SplitLines(std::u16string_view text) {
  TextLines lines;
  std::size_t i = 0;
  while (i < text.size() && text[i] != u'\0') {
    const std::size_t start = i;
    while (i < text.size() && text[i] != u'\r' && text[i] != u'\n' && text[i] != u'\0') ++i;
    lines.emplace_back(text.substr(start, i - start));
    if (i < text.size() && text[i] == u'\r') ++i;
    if (i < text.size() && text[i] == u'\n') ++i;
  }
  return lines;
}

}  // namespace wu
