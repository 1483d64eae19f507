#include <gtest/gtest.h>

#include "tests/support/wu_access.h"

namespace wu {
namespace {

TEST(SplitURL, SplitsAtTheFirstSlashAfterAnOptionalHttpScheme) {
  struct Case {
    Text url;
    Text host;
    Text path;
  };
  const Case cases[] = {
      {u"http://server/dir/page.html", u"server", u"/dir/page.html"},
      {u"HTTP://Server/Dir/", u"Server", u"/Dir/"},
      {u"hTtP://server/x", u"server", u"/x"},
      {u"server/file.exe", u"server", u"/file.exe"},
      {u"/dir/file.exe", u"", u"/dir/file.exe"},
      {u"file.exe", u"", u"file.exe"},
      {u"http://server", u"", u"server"},
      {u"https://server/x", u"https:", u"//server/x"},
      {u"server:8080/x", u"server:8080", u"/x"},
      {u"http://", u"", u""},
      {u"", u"", u""},
      {u"http:/x/y", u"http:", u"/x/y"},
  };
  TwuWebUpdate c;
  for (const Case& k : cases) {
    // Both outputs start stale, so each case shows they are overwritten, even with empty text.
    Text host = u"stale";
    Text path = u"stale";
    TwuWebUpdateAccess::SplitURL(c, k.url, host, path);
    EXPECT_EQ(host, k.host);
    EXPECT_EQ(path, k.path);
  }
}

}  // namespace
}  // namespace wu
