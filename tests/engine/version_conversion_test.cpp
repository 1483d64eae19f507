// The integer and number conversions behind the dotted and the numeric version formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "update_engine/text/utf.h"
#include "update_engine/versions/integer_text.h"
#include "update_engine/versions/number_text.h"

namespace wu {
namespace {

// value is nullopt where the text must not convert.
struct IntegerCase {
  std::u16string_view text;
  std::optional<std::int32_t> value;
};

// Accepted: leading U+0020 blanks, one optional sign, then decimal digits or hex digits after $,
// x, X, 0x or 0X, and nothing after. 00x1 fails because only a lone 0 may come before the x.
TEST(IntegerFromText, FollowsTheComponentGrammar) {
  // Decimal text must fit an int32. Hex text is read as a 32-bit pattern, so $80000000 is the
  // int32 minimum and $FFFFFFFF is -1; the sign then negates that value: -$FFFFFFFF is -(-1),
  // which is 1. Nine hex digits fit when the first is 0.
  const IntegerCase cases[] = {
      {u"0", 0},
      {u"42", 42},
      {u"007", 7},
      {u"+5", 5},
      {u"-5", -5},
      {u"   12", 12},
      {u"2147483647", 2147483647},
      {u"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {u"2147483648", std::nullopt},
      {u"-2147483649", std::nullopt},
      {u"99999999999999999999999", std::nullopt},
      {u"$1F", 31},
      {u"x1f", 31},
      {u"X1F", 31},
      {u"0x10", 16},
      {u"0X10", 16},
      {u"$7FFFFFFF", 2147483647},
      {u"$80000000", std::numeric_limits<std::int32_t>::min()},
      {u"$FFFFFFFF", -1},
      {u"$000000001", 1},  // leading zeros do not count against the 32 bits
      {u"$100000000", std::nullopt},
      {u"-$10", -16},
      {u"-$FFFFFFFF", 1},  // the sign negates the 32-bit pattern
      {u" +0x1", 1},
      {u"", std::nullopt},
      {u" ", std::nullopt},
      {u"-", std::nullopt},
      {u"+", std::nullopt},
      {u"$", std::nullopt},
      {u"x", std::nullopt},
      {u"0x", std::nullopt},
      {u"0b", std::nullopt},
      {u"$G", std::nullopt},
      {u"1 ", std::nullopt},
      {u"1a", std::nullopt},
      {u"- 1", std::nullopt},
      {u"+-1", std::nullopt},
      {u"\t1", std::nullopt},      // only U+0020 is a blank
      {u"\u00a01", std::nullopt},  // no-break space
      {u"\uff11", std::nullopt},   // fullwidth digit one
      {u"00x1", std::nullopt},
      {u"1.5", std::nullopt},
      {u"1e3", std::nullopt},
  };
  // The text is streamed into the failure message to show which row broke.
  for (const IntegerCase& c : cases) {
    EXPECT_EQ(IntegerFromText(c.text), c.value) << '"' << ToUtf8(c.text) << '"';
  }
}

// value is nullopt where the text must not convert.
struct NumberCase {
  std::u16string_view text;
  std::optional<double> value;
};

// Accepted: leading U+0020 blanks, one optional sign, a mantissa of digits with an optional point,
// then an optional e or E with a sign and at least one digit. The mantissa may lack digits on both
// sides, so ".", "-." and "e5" give 0, but a lone sign or blanks alone do not convert. No hex,
// inf, nan, comma or trailing blank is accepted, and a zero mantissa with a huge exponent is still
// 0.
TEST(NumberFromText, FollowsTheNumberGrammar) {
  const NumberCase cases[] = {
      {u"1", 1.0},
      {u"1.5", 1.5},
      {u"1.25", 1.25},
      {u"-2.5", -2.5},
      {u"+.5", 0.5},
      {u"5.", 5.0},
      {u".", 0.0},  // both runs of mantissa digits may be empty
      {u"-.", 0.0},
      {u"e5", 0.0},
      {u"  1.0", 1.0},
      {u"2e0", 2.0},
      {u"2E+2", 200.0},
      {u"25e-1", 2.5},
      {u".5e1", 5.0},
      {u"0.1", 0.1},
      {u"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {u"0e999999999999999999999", 0.0},
      {u"", std::nullopt},
      {u"   ", std::nullopt},
      {u"-", std::nullopt},
      {u"+", std::nullopt},
      {u" -", std::nullopt},
      {u"1e", std::nullopt},
      {u"1e+", std::nullopt},
      {u"1e-", std::nullopt},
      {u"1,5", std::nullopt},
      {u"1.1 ", std::nullopt},
      {u"beta", std::nullopt},
      {u"1.2.3", std::nullopt},
      {u"0x10", std::nullopt},
      {u"\t1", std::nullopt},
      {u"- 1", std::nullopt},
      {u"1 e5", std::nullopt},
      {u"inf", std::nullopt},
      {u"nan", std::nullopt},
      {u"1d5", std::nullopt},
      {u"\uff11", std::nullopt},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(NumberFromText(c.text), c.value) << '"' << ToUtf8(c.text) << '"';
  }
}

// Rounding is to the nearest double: 9007199254740993 lies midway between 9007199254740992 and
// 9007199254740994, and the tie goes to the even mantissa, 9007199254740992.
TEST(NumberFromText, RoundsToTheNearestDouble) {
  EXPECT_EQ(NumberFromText(u"0.1000000000000000000000000001"), 0.1);
  EXPECT_EQ(NumberFromText(u"9007199254740993"), 9007199254740992.0);  // 2^53 + 1 ties to even
  EXPECT_EQ(NumberFromText(u"4e-320"), 4e-320);                        // subnormal
}

// Too large for a double: does not convert. Too small: rounds to zero, keeping its sign.
TEST(NumberFromText, ValuesBeyondTheRangeOfADouble) {
  EXPECT_EQ(NumberFromText(u"1e400"), std::nullopt);
  EXPECT_EQ(NumberFromText(u"-1e400"), std::nullopt);
  // This value lies beyond the point where rounding would still give the largest double, so it
  // does not convert.
  EXPECT_EQ(NumberFromText(u"1.7976931348623159e308"), std::nullopt);
  EXPECT_EQ(NumberFromText(u"1e99999999999999999999999"), std::nullopt);
  // A tiny mantissa with a huge negative exponent rounds to 0 instead of failing.
  EXPECT_EQ(NumberFromText(u"0.0000001e-99999999999999999999999"), 0.0);
  // A long run of digits with a negative exponent can still be too large.
  EXPECT_EQ(NumberFromText(u"1" + std::u16string(400, u'0') + u"e-5"), std::nullopt);

  const std::optional<double> tiny = NumberFromText(u"1e-400");
  ASSERT_TRUE(tiny.has_value());
  EXPECT_EQ(*tiny, 0.0);
  // signbit tells +0 from -0, which compare equal; the positive text must give +0.
  EXPECT_FALSE(std::signbit(*tiny));
  const std::optional<double> negative_tiny = NumberFromText(u"-0.001e-400");
  ASSERT_TRUE(negative_tiny.has_value());
  EXPECT_EQ(*negative_tiny, 0.0);
  // The minus sign survives rounding to zero.
  EXPECT_TRUE(std::signbit(*negative_tiny));
}

}  // namespace
}  // namespace wu
