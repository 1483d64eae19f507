// Taking the release fields from the lines of an information page held in memory.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/page_fields.h"
#include "tests/support/wu_access.h"
#include "update_engine/model/wu_web_update.h"
#include "update_engine/text/utf.h"

namespace wu {
namespace {

// Fills every release field with a stale value, so that a parse must clear them all.
void FillStale(TwuWebUpdate& c) {
  // RedirectionURL is included, so a parse must clear it too when no redirection line is present.
  for (Text* field : {&TwuWebUpdateAccess::ProductName(c), &TwuWebUpdateAccess::ClientFileName(c),
                      &TwuWebUpdateAccess::ProductVersion(c), &TwuWebUpdateAccess::Author(c),
                      &TwuWebUpdateAccess::EMail(c), &TwuWebUpdateAccess::UpdateURL(c),
                      &TwuWebUpdateAccess::RedirectionURL(c), &TwuWebUpdateAccess::RunParameters(c)}) {
    *field = u"stale";
  }
}

// Lines are taken by value and moved into the component's Info before ParseInfo runs. Any field
// the expected PageFields leaves empty therefore proves the parse cleared a stale value.
PageFields Parse(TwuWebUpdate& c, TextLines lines) {
  FillStale(c);
  TwuWebUpdateAccess::Info(c) = std::move(lines);
  TwuWebUpdateAccess::ParseInfo(c);
  return PageFields::Of(c);
}

// One row holds the page lines and every field expected after parsing them; fields that are not
// named are expected to be empty.
struct PageCase {
  const char* what;
  TextLines lines;
  PageFields expected;
};

TEST(ParseInfo, TagLines) {
  // A value of 254 characters is kept and one of 255 comes out empty, which marks the edge of the
  // value window.
  const Text value254(254, u'v');
  const Text value255(255, u'v');
  // With the default tag settings a line counts only when <META NAME appears exactly, in capitals
  // and with one blank. The CONTENT marker may take any letter case, and the tag name must match
  // letter for letter. Markers are found anywhere in the line, even inside comments or body text.
  // The first CONTENT on the line is used even when it belongs to an earlier element, and only the
  // first tag of a line is read.
  const PageCase cases[] = {
      {"worked example",
       {u"<HTML><HEAD>", u"<META NAME=\"wuProduct\" CONTENT=\"Sample Viewer\">",
        u"<META NAME=\"wuVersion\" CONTENT=\"2.4.1\">",
        u"<META NAME=\"wuClientSideName\" CONTENT=\"viewer_setup.exe\">",
        u"<META NAME=\"wuDownload\" CONTENT=\"http://downloads.test/viewer_setup.exe\">",
        u"<META NAME=\"wuRunParameters\" CONTENT=\"/quiet\">",
        u"<meta name=\"wuAuthor\" content=\"Support\">", u"</HEAD><BODY>Release notes</BODY></HTML>"},
       {.ProductName = u"Sample Viewer",
        .ClientFileName = u"viewer_setup.exe",
        .ProductVersion = u"2.4.1",
        .UpdateURL = u"http://downloads.test/viewer_setup.exe",
        .RunParameters = u"/quiet"}},
      {"every default tag",
       {u"<META NAME=\"wuAuthor\" CONTENT=\"A\">", u"<META NAME=\"wuEmail\" CONTENT=\"E\">",
        u"<META NAME=\"wuRedirection\" CONTENT=\"R\">"},
       {.Author = u"A", .EMail = u"E", .RedirectionURL = u"R"}},
      {"empty page", {}, {}},
      {"lower-case marker", {u"<meta name=\"wuVersion\" content=\"2.0\">"}, {}},
      {"mixed-case marker", {u"<Meta Name=\"wuVersion\" CONTENT=\"2.0\">"}, {}},
      {"two blanks in the marker", {u"<META  NAME=\"wuVersion\" CONTENT=\"2.0\">"}, {}},
      {"lower-case value marker", {u"<META NAME=\"wuVersion\" content=\"2.0\">"}, {.ProductVersion = u"2.0"}},
      {"mixed-case value marker", {u"<META NAME=\"wuVersion\" CoNtEnT=\"2.0\">"}, {.ProductVersion = u"2.0"}},
      {"tag name compared with letter case", {u"<META NAME=\"WUVERSION\" CONTENT=\"2.0\">"}, {}},
      {"marker inside a comment",
       {u"<!-- META NAME=\"wuProduct\" CONTENT=\"Old\" -->"},
       {.ProductName = u"Old"}},
      {"marker in body text",
       {u"<P>Use META NAME=\"wuVersion\" and CONTENT=\"9\"</P>"},
       {.ProductVersion = u"9"}},
      {"value marker of an earlier element",
       {u"<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html\"><META NAME=\"wuVersion\" CONTENT=\"2.0\">"},
       {.ProductVersion = u"text/html"}},
      {"only the first tag of a line",
       {u"<META NAME=\"wuProduct\" CONTENT=\"P\"><META NAME=\"wuVersion\" CONTENT=\"2.0\">"},
       {.ProductName = u"P"}},
      {"blanks around the equals sign", {u"<META NAME = \"wuVersion\" CONTENT=\"2.0\">"}, {}},
      {"the two characters after the marker are skipped unseen",
       {u"<META NAME:'wuVersion\" CONTENT=\"2.0\">"},
       {.ProductVersion = u"2.0"}},
      {"the character after the value marker is skipped unseen",
       {u"<META NAME=\"wuVersion\" CONTENT=x2.0\">"},
       {.ProductVersion = u"2.0"}},
      {"blank before the equals sign of the value marker",
       {u"<META NAME=\"wuVersion\" CONTENT =\"2.0\">"},
       {.ProductVersion = u""}},
      {"no value marker", {u"<META NAME=\"wuProduct\">"}, {}},
      {"value marker at the end of the line", {u"<META NAME=\"wuProduct\" CONTENT="}, {}},
      {"value marker and quote at the end of the line", {u"<META NAME=\"wuProduct\" CONTENT=\""}, {}},
      {"marker at the end of the line", {u"<META NAME"}, {}},
      {"value without its closing quote", {u"<META NAME=\"wuVersion\" CONTENT=\"2.0>"}, {}},
      {"value in single quotes", {u"<META NAME=\"wuVersion\" CONTENT='2.0'>"}, {}},
      {"value in single quotes, a double quote later",
       {u"<META NAME=\"wuVersion\" CONTENT='2.0' LANG=\"en\">"},
       {.ProductVersion = u"2.0' LANG="}},
      {"value taken verbatim",
       {u"<META NAME=\"wuAuthor\" CONTENT=\" Smith &amp; Sons \">"},
       {.Author = u" Smith &amp; Sons "}},
      {"value of 254 characters",
       {u"<META NAME=\"wuAuthor\" CONTENT=\"" + value254 + u"\">"},
       {.Author = value254}},
      {"value of 255 characters", {u"<META NAME=\"wuAuthor\" CONTENT=\"" + value255 + u"\">"}, {}},
      {"non-ASCII text keeps its place in the capitalised copy",
       {u"\u00df\u00df<META NAME=\"wuAuthor\" content=\"S\u00fcd \u0131\">"},
       {.Author = u"S\u00fcd \u0131"}},
      {"the later line of a name wins",
       {u"<META NAME=\"wuVersion\" CONTENT=\"1.0\">", u"<META NAME=\"wuVersion\" CONTENT=\"2.0\">"},
       {.ProductVersion = u"2.0"}},
      {"the later line wins also when its value is empty",
       {u"<META NAME=\"wuVersion\" CONTENT=\"1.0\">", u"<META NAME=\"wuVersion\" CONTENT=\"\">"},
       {}},
      {"a redirection is read like any tag",
       {u"<META NAME=\"wuRedirection\" CONTENT=\"http://next.test/page.html\">",
        u"<META NAME=\"wuProduct\" CONTENT=\"P\">"},
       {.ProductName = u"P", .RedirectionURL = u"http://next.test/page.html"}},
  };
  // After the markers the text follows fixed steps, not quoting rules. The two characters after
  // NAME and the one after CONTENT= are skipped unseen, and a value ends at the next double quote.
  // A value with no closing double quote comes out empty, and the later line for a name wins even
  // when its value is empty. In the non-ASCII row, ß can become two letters under full case
  // mapping, so that row checks that the capitalised copy keeps positions valid and that the value
  // keeps its original letters.
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh component for each row, so the only values carried in are FillStale's.
    TwuWebUpdate component;
    EXPECT_EQ(Parse(component, c.lines), c.expected);
  }
}

TEST(ParseInfo, TagSettings) {
  TwuWebUpdate c;
  const Text name254(254, u'n');
  const Text name255(255, u'n');

  // Two settings with one name: one line fills both fields.
  c.TagInfo().SetAuthor(u"wuContact");
  c.TagInfo().SetEmail(u"wuContact");
  EXPECT_EQ(Parse(c, {u"<META NAME=\"wuContact\" CONTENT=\"help@vendor.test\">"}),
            (PageFields{.Author = u"help@vendor.test", .EMail = u"help@vendor.test"}));

  // An empty setting matches a line whose name comes out empty; a name too long for its window
  // comes out empty.
  c.TagInfo().SetRunParameters(u"");
  // The Author and EMail settings from above still apply, but neither matches an empty name, so
  // only RunParameters is filled.
  EXPECT_EQ(Parse(c, {u"<META NAME=\"\" CONTENT=\"/a\">"}), (PageFields{.RunParameters = u"/a"}));
  EXPECT_EQ(Parse(c, {u"<META NAME=\"" + name255 + u"\" CONTENT=\"/b\">"}),
            (PageFields{.RunParameters = u"/b"}));

  // A name of 254 characters is read whole.
  c.TagInfo().SetProductName(name254);
  // RunParameters still has the empty setting, but this 254-character name is not empty, so only
  // ProductName is filled.
  EXPECT_EQ(Parse(c, {u"<META NAME=\"" + name254 + u"\" CONTENT=\"P\">"}), (PageFields{.ProductName = u"P"}));

  // With one blank on each side of the equals sign the name is a single blank.
  c.TagInfo().SetVersion(u" ");
  // The skipped pair is a blank and the equals sign, so the name ends at the quote before
  // wuVersion; the value still comes from CONTENT="2.0".
  EXPECT_EQ(Parse(c, {u"<META NAME = \"wuVersion\" CONTENT=\"2.0\">"}),
            (PageFields{.ProductVersion = u"2.0"}));
}

}  // namespace
}  // namespace wu
