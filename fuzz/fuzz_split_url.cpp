// Splitting an address into host and path.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "tests/support/wu_access.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const wu::Text url = wu::fuzz::TextOf(wu::fuzz::Bytes(data, size));
  static wu::TwuWebUpdate component;
  wu::Text host = u"stale";
  wu::Text path = u"stale";
  wu::TwuWebUpdateAccess::SplitURL(component, url, host, path);

  // Host and path together are the address without its scheme; the host holds no "/", and a
  // path after a host begins with one.
  const wu::Text rest = host + path;
  if (rest.size() > url.size() || url.compare(url.size() - rest.size(), rest.size(), rest) != 0) std::abort();
  if (url.size() - rest.size() != 0 && url.size() - rest.size() != 7) std::abort();
  if (host.find(u'/') != wu::Text::npos) std::abort();
  if (!host.empty() && (path.empty() || path.front() != u'/')) std::abort();
  return 0;
}
