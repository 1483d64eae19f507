/*
 * Both scanners count a run of matching units from a start index and return its length, not an end
 * position; a start at or past the end gives 0.
 */
#include "update_engine/versions/text_scan.h"

namespace wu {

std::size_t SkipBlanks(std::u16string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && text[end] == u' ') ++end;
  return end - from;
}

std::size_t SkipDigits(std::u16string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') ++end;
  return end - from;
}

}  // namespace wu
