#include "update_engine/page/tag_name.h"

#include "update_engine/page/quoted_text.h"

namespace wu {
namespace {

constexpr std::u16string_view kTagMarker = u"META NAME";
// The marker, then two characters skipped unseen.
constexpr std::size_t kNameOffset = kTagMarker.size() + 2;

}  // namespace

std::optional<Text> TagNameOf(std::u16string_view Line) {
  const std::size_t marker = Line.find(kTagMarker);
  if (marker == std::u16string_view::npos) return std::nullopt;
  return QuotedTextAt(Line, marker + kNameOffset);
}

}  // namespace wu
