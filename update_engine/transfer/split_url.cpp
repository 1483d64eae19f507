// Splitting an address into host and path.
#include "update_engine/model/wu_web_update.h"

namespace wu {
namespace {

bool StartsWithHttpScheme(const Text& url) {
  constexpr char16_t kScheme[] = u"http://";
  if (url.size() < 7) return false;
  for (std::size_t i = 0; i < 7; ++i) {
    char16_t c = url[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
    if (c != kScheme[i]) return false;
  }
  return true;
}

}  // namespace

void TwuWebUpdate::SplitURL(const Text& URL, Text& Host, Text& Path) {
  Text copy = StartsWithHttpScheme(URL) ? URL.substr(7) : URL;
  const std::size_t slash = copy.find(u'/');
  if (slash == Text::npos) {
    Host.clear();
    Path = std::move(copy);
  } else {
    Host = copy.substr(0, slash);
    Path = copy.substr(slash);
  }
}

}  // namespace wu
