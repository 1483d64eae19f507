// Whether the published version is newer, through the component's own comparison, with the
// "no update found" event counted for every row.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "tests/support/wu_access.h"
#include "update_engine/model/wu_web_update.h"
#include "update_engine/text/utf.h"

namespace wu {
namespace {

// One row: the installed version, the published one, and whether the published one should count as
// newer.
struct VersionCase {
  std::u16string_view current;
  std::u16string_view published;
  bool newer;
};

// A component set up for one comparison, counting OnNoUpdateFound.
class Comparison {
 public:
  // The format is fixed per Comparison; Run then sets both versions for each comparison.
  explicit Comparison(TwuVersionFormat format) {
    component_.ProductInfo().SetVersionFormat(format);
    // Each OnNoUpdateFound call adds one to this object's counter, which NoUpdateEvents reads
    // back.
    component_.SetOnNoUpdateFound([this](TwuWebUpdate&) { ++no_update_events_; });
  }

  bool Run(std::u16string_view current, std::u16string_view published) {
    component_.ProductInfo().SetVersion(Text(current));
    // The published version is written through the test access helper instead of a setter on the
    // component.
    TwuWebUpdateAccess::ProductVersion(component_) = Text(published);
    // The tests expect this call to fire OnNoUpdateFound once whenever the answer is false.
    return TwuWebUpdateAccess::IsNewVersion(component_);
  }

  int NoUpdateEvents() const { return no_update_events_; }

 private:
  TwuWebUpdate component_;
  int no_update_events_ = 0;
};

void ExpectTable(TwuVersionFormat format, std::initializer_list<VersionCase> cases) {
  for (const VersionCase& c : cases) {
    // SCOPED_TRACE adds both versions to every failure reported in this pass of the loop.
    SCOPED_TRACE("current \"" + ToUtf8(c.current) + "\", published \"" + ToUtf8(c.published) + "\"");
    // A fresh component for each row keeps event counts from one row out of the next.
    Comparison comparison(format);
    EXPECT_EQ(comparison.Run(c.current, c.published), c.newer);
    // A false answer must give exactly one no-update event, a true one none.
    EXPECT_EQ(comparison.NoUpdateEvents(), c.newer ? 0 : 1);
  }
}

// Standard format compares dot-separated components as integers: 1.9 against 1.10 is 9 against 10,
// so newer, and 2 against 10 is newer though it sorts later as text.
TEST(IsNewVersion, StandardFormat) {
  // Pairing walks the current version's components: 1.0 against 1.0.1 pairs 1 with 1 and 0 with 0,
  // and the published third component is never reached, so not newer. 1.2.1 against 1.2 pairs the
  // third current component 1 with the published last one, 2, so newer. A component that does not
  // convert counts as 0: 1.0b gives 0 against 0, not newer; 1.2147483648 overflows to 0, below 1.
  // The empty current version gives 0, so 1 is newer, and "1." pairs an empty 0 with 5.
  ExpectTable(vfStandard, {
                              {u"1.0", u"1.1", true},
                              {u"1.9", u"1.10", true},
                              {u"2", u"10", true},
                              {u"10", u"2", false},
                              {u"1.0.1", u"1.1", true},
                              {u"1.0", u"1.0", false},
                              {u"1.0", u"1.0b", false},
                              {u"1.5", u"2.0", true},
                              // Uneven numbers of components: one pass per current component, the
                              // published version's last component meets every further one.
                              {u"1.0", u"1.0.1", false},
                              {u"1.2.1", u"1.2", true},
                              {u"1.2.0", u"1.2", true},
                              {u"1.0", u"1.0.0", false},
                              {u"1.0.0", u"1.0", false},
                              {u"1.2.3", u"1.2", false},
                              // Components that do not convert count as 0; signs and hexadecimal.
                              {u"1.x", u"1.0", false},
                              {u"1.1", u"1.2147483648", false},
                              {u"1.2147483647", u"1.$7FFFFFFF", false},
                              {u"1.0", u"1.$FFFFFFFF", false},
                              {u"1.-2", u"1.-1", true},
                              {u"1.0", u"1. 3", true},
                              {u"1.0", u"1.3 ", false},
                              {u"", u"", false},
                              {u"", u"1", true},
                              {u"1.", u"1.5", true},
                          });
}

// String format compares the whole texts code unit by code unit, unsigned: 1.9 against 1.10 meets
// 9 against 1, so not newer, and a shorter prefix such as 1.0 sorts before 1.0.1. Case counts: B
// (U+0042) sorts before a (U+0061). U+1F600 is stored as a surrogate pair starting with U+D83D,
// which is below U+FFFF.
TEST(IsNewVersion, StringFormat) {
  ExpectTable(vfString, {
                            {u"0.0", u"1.0", true},
                            {u"1.0", u"1.0", false},
                            {u"1.9", u"1.10", false},
                            {u"2.0", u"10.0", false},
                            {u"1.0", u"1.0.1", true},
                            {u"0.0", u"0", false},
                            {u"1.0a", u"1.0B", false},
                            // Code units compare unsigned: U+00E9 and a surrogate sort after ASCII.
                            {u"1.0z", u"1.0\u00e9", true},
                            {u"\uffff", u"\U0001F600", false},
                            {u"", u"a", true},
                        });
}

// Number format reads each whole text as one double: 1.25 is below 1.5, 1 equals 1.0, and 2e0 is
// 2. Unlike the standard format, a side that does not convert makes the answer false instead of
// counting as 0: the empty current version against 1 is not newer here. A value that rounds to
// zero still compares, so 1e-400 is 0, above -1 but equal to 0, and -0 equals 0.
TEST(IsNewVersion, NumberFormat) {
  ExpectTable(vfNumber, {
                            {u"1.5", u"1.25", false},
                            {u"1.21", u"1.3", true},
                            {u"1", u"1.0", false},
                            {u"1.0", u"2e0", true},
                            {u" 1.0", u"1.1", true},
                            {u"1,5", u"2", false},
                            {u"1.0", u"1.1 ", false},
                            {u"1.0", u"beta", false},
                            // Too large for a double: does not convert; too small: rounds to 0.
                            {u"1.0", u"1e400", false},
                            {u"1e400", u"2", false},
                            {u"-1e400", u"2", false},
                            {u"-1", u"1e-400", true},
                            {u"0", u"1e-400", false},
                            {u"-0", u"0", false},
                            {u"", u"1", false},
                            {u"1", u"", false},
                        });
}

// Format values the comparison does not handle answer false and still fire one no-update event,
// both just past the named formats and far past them.
TEST(IsNewVersion, UnknownFormatIsNeverNewer) {
  Comparison comparison(static_cast<TwuVersionFormat>(3));
  EXPECT_FALSE(comparison.Run(u"1.0", u"2.0"));
  EXPECT_EQ(comparison.NoUpdateEvents(), 1);
  Comparison far_out(static_cast<TwuVersionFormat>(255));
  EXPECT_FALSE(far_out.Run(u"0", u"1"));
  EXPECT_EQ(far_out.NoUpdateEvents(), 1);
}

// Comparing works on converted values and leaves both texts as set, leading blank and exponent
// included.
TEST(IsNewVersion, ChangesNoFieldOfTheComponent) {
  TwuWebUpdate c;
  c.ProductInfo().SetVersion(u" 1.0");
  c.ProductInfo().SetVersionFormat(vfNumber);
  TwuWebUpdateAccess::ProductVersion(c) = u"2e0";
  EXPECT_TRUE(TwuWebUpdateAccess::IsNewVersion(c));
  EXPECT_EQ(c.ProductInfo().Version(), u" 1.0");
  EXPECT_EQ(c.ProductVersion(), u"2e0");
}

// Switches the process to a locale whose decimal separator is a comma for the scope.
class CommaLocale {
 public:
  // setlocale with nullptr returns the current name; it is copied into a string because later
  // setlocale calls may overwrite that buffer.
  CommaLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
    for (const char* name :
         {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
      // A candidate is kept only if it exists and its decimal point really is a comma once
      // switched to.
      if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point == std::string(",")) {
        active_ = name;
        return;
      }
    }
    // No candidate fitted, so the original locale is put back and active_ stays empty, which makes
    // Active false.
    std::setlocale(LC_ALL, previous_.c_str());
  }
  ~CommaLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  // Copying is deleted so only one object restores the locale.
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  bool Active() const { return !active_.empty(); }

 private:
  std::string previous_;
  std::string active_;
};

// Under a comma locale strtod would accept 1,5, yet the number format is expected to keep to the
// period: 1.21 still reads as 1.21 and 1,5 still fails to convert.
TEST(IsNewVersion, NumbersIgnoreTheProcessLocale) {
  CommaLocale locale;
  if (!locale.Active()) {
    GTEST_SKIP() << "no locale with a comma decimal separator is installed (scripts/install-deps generates "
                    "de_DE.UTF-8)";
  }
  ExpectTable(vfNumber, {
                            {u"1.21", u"1.3", true},
                            {u"1.5", u"1.25", false},
                            {u"1,5", u"2", false},
                            {u"1.0", u"1,5", false},
                            {u"1.0", u"2.5e0", true},
                        });
}

}  // namespace
}  // namespace wu
