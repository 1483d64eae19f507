#include "update_engine/text/page_text.h"

#include <gtest/gtest.h>

#include "update_engine/text/text_lines.h"

namespace wu {
namespace {

TEST(PageText, DecodesUtf8WhenValidAndWindows1252Otherwise) {
  struct Case {
    std::string_view bytes;
    std::u16string_view text;
  };
  const Case cases[] = {
      {"", u""},
      {"plain ASCII\r\n", u"plain ASCII\r\n"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", u"caf\u00E9 \u20AC \U0001F600"},
      {"\xEF\xBB\xBFwith mark", u"with mark"},
      {"caf\xE9", u"caf\u00E9"},                                    // Latin-1 range
      {"\x80\x8A\x9F", u"\u20AC\u0160\u0178"},                      // the printable 0x80-0x9F bytes
      {"\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},  // the five undefined ones
      {"\xC3\xA9\xE9", u"\u00C3\u00A9\u00E9"},                      // one invalid byte: all 1252
      {"\xC0\xAF", u"\u00C0\u00AF"},                                // overlong form is not UTF-8
      {"\xED\xA0\x80", u"\u00ED\u00A0\u20AC"},                      // nor is an encoded surrogate
      {std::string_view("a\0b", 3), std::u16string_view(u"a\0b", 3)},
      // Runs of ASCII read eight bytes at a time, with the other bytes on either side of them.
      {"0123456789abcdef\xC3\xA9"
       "01234567\xE2\x82\xAC"
       "0123456",
       u"0123456789abcdef\u00E9"
       "01234567\u20AC"
       "0123456"},
      {"0123456789abcdef0123456\xE9", u"0123456789abcdef0123456\u00E9"},
      {"0123456789abcdef\xF0\x9F\x98", u"0123456789abcdef\u00F0\u0178\u02DC"},  // cut short at the end
  };
  for (const Case& c : cases) EXPECT_EQ(DecodePageText(c.bytes), c.text) << c.bytes;
}

// The page's lines are decoded line by line; they must be the lines of the decoded whole.
TEST(PageText, PageLinesAreTheLinesOfTheDecodedText) {
  const std::string_view cases[] = {
      "",
      "A\r\nB\rC\nD",
      "\xEF\xBB\xBF<META NAME=\"wuProduct\" CONTENT=\"caf\xC3\xA9\">\r\n",
      "\xEF\xBB\xBF",
      "\xEF\xBB\xBF\xEF\xBB\xBFtwo marks\n",
      "caf\xE9\r\n\x80 \x9F\n",
      "caf\xC3\xA9\n\xE9",
      // A byte after the NUL that ends the text still decides the code page.
      std::string_view("caf\xC3\xA9\n\0\xE9", 8),
      std::string_view("caf\xC3\xA9\n\0\xC3\xA9", 9),
      "A\n\rB\r\n\r\n",
  };
  for (std::string_view bytes : cases)
    EXPECT_EQ(PageLines(bytes), SplitLines(DecodePageText(bytes))) << bytes;
}

TEST(PageText, SplitsLinesAtCrLfLoneCrLoneLfAndStopsAtNul) {
  struct Case {
    std::u16string_view text;
    TextLines lines;
  };
  const Case cases[] = {
      {u"", {}},
      {u"A\r\nB\rC\nD", {u"A", u"B", u"C", u"D"}},
      {u"A\n\rB", {u"A", u"", u"B"}},
      {u"A\r\n", {u"A"}},
      {u"A\r\n\r\n", {u"A", u""}},
      {u"\r\nA", {u"", u"A"}},
      {u"\n", {u""}},
      {u"\r\r", {u"", u""}},
      {u"no break", {u"no break"}},
      {std::u16string_view(u"A\r\nB\0C\r\nD", 9), {u"A", u"B"}},
      {std::u16string_view(u"\0A", 2), {}},
      {std::u16string_view(u"A\r\0B", 4), {u"A"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines);
}

}  // namespace
}  // namespace wu
