/*
 * Checks that MakeRequestTarget turns a page path into the path and optional query of an HTTP
 * request. Characters a URL cannot hold, including spaces, control characters, NUL and non-ASCII
 * bytes, become lowercase %xx escapes. Valid escapes such as %20 are kept as they are, while a
 * lone % or a % without two hex digits is escaped as %25.
 */
#include "update_engine/platform/linux/request_target.h"

#include <gtest/gtest.h>

namespace wu::platform {
namespace {

TEST(RequestTarget, EncodesWhatAUrlCannotHoldAndKeepsTheRest) {
  struct Case {
    std::string_view path;
    std::string request_path;
    std::optional<std::string> query;
  };
  // The query starts at the first ? and ends at any #, and an empty query stays an empty string
  // rather than absent. A # before any ? drops the rest, and an empty or relative path is rooted
  // at /.
  const Case cases[] = {
      {"/dir/page.html", "/dir/page.html", std::nullopt},
      {"", "/", std::nullopt},
      {"file.exe", "/file.exe", std::nullopt},
      {"//server/x", "//server/x", std::nullopt},
      {"/a b/c\td", "/a%20b/c%09d", std::nullopt},
      {"/caf\xC3\xA9.exe", "/caf%c3%a9.exe", std::nullopt},
      {"/x\r\nHost: evil", "/x%0d%0aHost:%20evil", std::nullopt},
      {"/a%20b", "/a%20b", std::nullopt},
      {"/100%", "/100%25", std::nullopt},
      {"/%zz%4", "/%25zz%254", std::nullopt},
      {"/\"<>\\^`{|}[]", "/%22%3c%3e%5c%5e%60%7b%7c%7d%5b%5d", std::nullopt},
      {"/keep-._~!$&'()*+,;=:@", "/keep-._~!$&'()*+,;=:@", std::nullopt},
      {"/p?a=1&b=c d?e/f", "/p", "a=1&b=c%20d?e/f"},
      {"/p?", "/p", ""},
      {"/p#frag", "/p", std::nullopt},
      {"/p?q#frag?x", "/p", "q"},
      {"/p#frag?q", "/p", std::nullopt},
      {"?only", "/", "only"},
      {std::string_view("/a\0b", 4), "/a%00b", std::nullopt},
  };
  for (const Case& c : cases) {
    const RequestTarget target = MakeRequestTarget(c.path);
    EXPECT_EQ(target.path, c.request_path) << c.path;
    EXPECT_EQ(target.query, c.query) << c.path;
  }
}

}  // namespace
}  // namespace wu::platform
