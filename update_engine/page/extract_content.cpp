// The value of a tag line.
#include "update_engine/model/wu_web_update.h"
#include "update_engine/page/quoted_text.h"
#include "update_engine/text/ascii_case.h"

namespace wu {
namespace {

// Found in a capitalised copy of the line, so "content=" and "Content=" count as well; the first
// occurrence on the line is taken even when it belongs to another element.
constexpr std::u16string_view kValueMarker = u"CONTENT=";
// The marker, then one character (normally the opening double quote) skipped unseen.
constexpr std::size_t kValueOffset = kValueMarker.size() + 1;

}  // namespace

Text TwuWebUpdate::ExtractContent(const Text& Line) {
  const std::size_t marker = AsciiUpperCopy(Line).find(kValueMarker);
  if (marker == Text::npos) return Text();
  return QuotedTextAt(Line, marker + kValueOffset);
}

}  // namespace wu
