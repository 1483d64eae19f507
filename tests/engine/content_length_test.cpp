/*
 * Checks ConvertContentLength against a table of UTF-16 texts. Accepted forms are decimal with
 * leading blanks and an optional sign, and hexadecimal after "$", "0x" or "x" in either case.
 * Values must fit a signed 32-bit integer. Anything that overflows, is empty, has trailing or
 * inner blanks, has stray characters or uses non-ASCII digits converts to nullopt.
 */
#include "update_engine/transfer/content_length.h"

#include <gtest/gtest.h>

namespace wu::transfer {
namespace {

TEST(ContentLength, ConvertsLikeThePlatformsTextToInteger) {
  struct Case {
    std::u16string_view text;
    std::optional<std::int32_t> value;
  };
  // Each row pairs a text with its expected result. The boundary rows pin the range: 2147483647
  // and -2147483648 convert, while one past either end gives nullopt.
  const Case cases[] = {
      {u"0", 0},
      {u"3000", 3000},
      {u"003000", 3000},
      {u"  3000", 3000},
      {u"\t12", 12},
      {u"+12", 12},
      {u"-1", -1},
      {u"$BB8", 3000},
      {u"$bb8", 3000},
      {u"0xBB8", 3000},
      {u"0XBB8", 3000},
      {u"xBB8", 3000},
      {u"XBB8", 3000},
      {u"-$10", -16},
      {u"2147483647", 2147483647},
      {u"$7FFFFFFF", 2147483647},
      {u"-2147483648", -2147483647 - 1},
      {u"-$80000000", -2147483647 - 1},
      {u"2147483648", std::nullopt},
      {u"$80000000", std::nullopt},
      {u"-2147483649", std::nullopt},
      {u"99999999999999999999", std::nullopt},
      {u"$FFFFFFFFFFFFFFFFF", std::nullopt},
      {u"", std::nullopt},
      {u"   ", std::nullopt},
      {u"-", std::nullopt},
      {u"+", std::nullopt},
      {u"$", std::nullopt},
      {u"0x", std::nullopt},
      {u"12 ", std::nullopt},
      {u"12abc", std::nullopt},
      {u"1 2", std::nullopt},
      {u"- 5", std::nullopt},
      {u"--5", std::nullopt},
      {u"$-5", std::nullopt},
      {u"0x$5", std::nullopt},
      {u"$G", std::nullopt},
      {u"1e3", std::nullopt},
      {u"3.0", std::nullopt},
      {u"\uFF13", std::nullopt},  // a full-width digit is no digit here
  };
  for (const Case& c : cases) {
    // Building the label narrows each UTF-16 unit to a char. It only names a failing row, so the
    // full-width row prints garbled.
    EXPECT_EQ(ConvertContentLength(c.text), c.value) << std::string(c.text.begin(), c.text.end());
  }
}

}  // namespace
}  // namespace wu::transfer
