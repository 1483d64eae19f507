#include "update_engine/model/wu_settings.h"

#include <algorithm>

namespace wu {
namespace {

constexpr char16_t kScheme[] = u"http://";
constexpr std::size_t kSchemeLength = 7;

// Only A to Z are folded, and every other code unit passes unchanged, so the scheme test ignores
// ASCII case only.
char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c; }

bool StartsWithSchemeIgnoringCase(const Text& value) {
  // A text shorter than the scheme cannot hold it, so "http:/" (6 units) gets the prefix.
  if (value.size() < kSchemeLength) return false;
  return std::equal(value.begin(), value.begin() + kSchemeLength, kScheme,
                    [](char16_t a, char16_t b) { return AsciiLower(a) == b; });
}

}  // namespace

TwuProductInfo::TwuProductInfo() {
  SetURL(Text());
  FVersion = u"1.0";
  FVersionFormat = vfStandard;
}

void TwuProductInfo::SetURL(Text Value) {
  if (!StartsWithSchemeIgnoringCase(Value)) Value.insert(0, kScheme);
  FURL = std::move(Value);
}

TwuTagInfo::TwuTagInfo()
    : FAuthor(u"wuAuthor"),
      FEmail(u"wuEmail"),
      FClientFileName(u"wuClientSideName"),
      FDownload(u"wuDownload"),
      FProductName(u"wuProduct"),
      FRedirection(u"wuRedirection"),
      FRunParameters(u"wuRunParameters"),
      FVersion(u"wuVersion") {}

TwuInfoCaption::TwuInfoCaption()
    : FOk(u"&OK"), FCancel(u"&Cancel"), FCheckforUpdate(u"C&heck for updates in the future") {}

}  // namespace wu
