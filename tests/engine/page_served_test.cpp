// Reading the information page through the real transfer from the loopback test server,
// following its redirections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/page_fields.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_http_server.h"
#include "tests/support/wu_access.h"
#include "update_engine/model/wu_web_update.h"
#include "update_engine/text/utf.h"

namespace wu {
namespace {

using testing::Response;
using testing::ScopedEnv;
using testing::TestHttpServer;

// The worked example page. Its lower-case meta line for wuAuthor is not recognised, so
// kWorkedExampleFields has no Author.
const std::vector<std::string> kWorkedExample = {
    "<HTML><HEAD>",
    "<META NAME=\"wuProduct\" CONTENT=\"Sample Viewer\">",
    "<META NAME=\"wuVersion\" CONTENT=\"2.4.1\">",
    "<META NAME=\"wuClientSideName\" CONTENT=\"viewer_setup.exe\">",
    "<META NAME=\"wuDownload\" CONTENT=\"http://127.0.0.1/viewer_setup.exe\">",
    "<META NAME=\"wuRunParameters\" CONTENT=\"/quiet\">",
    "<meta name=\"wuAuthor\" content=\"Support\">",
    "</HEAD><BODY>Release notes</BODY></HTML>",
};

const PageFields kWorkedExampleFields = {.ProductName = u"Sample Viewer",
                                         .ClientFileName = u"viewer_setup.exe",
                                         .ProductVersion = u"2.4.1",
                                         .UpdateURL = u"http://127.0.0.1/viewer_setup.exe",
                                         .RunParameters = u"/quiet"};

std::string Join(const std::vector<std::string>& lines, const std::string& separator) {
  std::string joined;
  // The separator goes only between lines, never after the last; cases that need a final line end
  // add it themselves.
  for (const std::string& line : lines) joined += (joined.empty() ? "" : separator) + line;
  return joined;
}

std::string Meta(const std::string& name, const std::string& content) {
  // One tag line in the exact form the page parser recognises, with both values in double quotes.
  return "<META NAME=\"" + name + "\" CONTENT=\"" + content + "\">";
}

// A component pointed at the test server's page, counting the error events.
class PageReader {
  // A proxy configured on the machine must not stand between the component and the server.
  ScopedEnv no_proxy_{"no_proxy", "127.0.0.1,localhost"};

 public:
  PageReader(const TestHttpServer& server, std::string_view first_page) {
    component_.SetHTTPPort(server.port());
    component_.ProductInfo().SetURL(TestHttpServer::url(first_page));
    // Counts each error event, so tests can check that a failure is reported exactly once.
    component_.SetOnDownloadError([this](TwuWebUpdate&) { ++errors_; });
  }

  TwuWebUpdate& component() { return component_; }
  int errors() const { return errors_; }

  void GetInfo() { TwuWebUpdateAccess::GetInfo(component_); }
  // Result reports DownloadResult as GetInfo left it.
  bool Result() { return TwuWebUpdateAccess::DownloadResult(component_); }
  PageFields Fields() const { return PageFields::Of(component_); }

 private:
  TwuWebUpdate component_;
  int errors_ = 0;
};

// Lists the request targets in the order the server received them, which shows the path the
// redirections took.
std::vector<std::string> Targets(const TestHttpServer& server) {
  std::vector<std::string> targets;
  for (const auto& request : server.requests()) targets.push_back(request.target);
  return targets;
}

// Holds what a single-page read leaves behind: the result, the parsed fields and how many lines
// the page was split into.
struct ServedPage {
  bool result;
  PageFields fields;
  std::size_t lines;
};

// Serves Body as the only page and reads it.
ServedPage ServeAndRead(const std::string& body) {
  // A fresh server for each call, so no route or request carries over between cases.
  TestHttpServer server;
  server.Route("/info.html", Response::Ok(body));
  PageReader reader(server, "/info.html");
  reader.GetInfo();
  return {reader.Result(), reader.Fields(), reader.component().Info().size()};
}

TEST(GetInfo, ReadsTheWorkedExample) {
  TestHttpServer server;
  // CR LF line ends with a final one; the read must succeed with no error event and with one
  // request, to the configured path.
  server.Route("/download/info.html", Response::Ok(Join(kWorkedExample, "\r\n") + "\r\n"));
  PageReader reader(server, "/download/info.html");
  reader.GetInfo();

  EXPECT_TRUE(reader.Result());
  EXPECT_EQ(reader.Fields(), kWorkedExampleFields);
  // The trailing CR LF does not add an empty ninth line.
  EXPECT_EQ(reader.component().Info().size(), kWorkedExample.size());
  EXPECT_EQ(reader.errors(), 0);
  EXPECT_EQ(Targets(server), std::vector<std::string>{"/download/info.html"});
}

TEST(GetInfo, LineEnds) {
  struct Case {
    const char* what;
    std::string body;
    PageFields expected;
    std::size_t lines;
  };
  // Line counts: LF, CR or CR LF each end one line, and a final line end adds no empty line. With
  // LF CR between lines, each of the 7 gaps holds an empty line, so 8 + 7 = 15. With no line ends
  // the whole page is one line, and only its first tag is read.
  const Case cases[] = {
      {"CR LF", Join(kWorkedExample, "\r\n"), kWorkedExampleFields, 8},
      {"LF", Join(kWorkedExample, "\n") + "\n", kWorkedExampleFields, 8},
      {"CR", Join(kWorkedExample, "\r") + "\r", kWorkedExampleFields, 8},
      {"mixed, with empty lines", Join(kWorkedExample, "\n\r"), kWorkedExampleFields, 15},
      {"none: one line, only its first tag", Join(kWorkedExample, ""), {.ProductName = u"Sample Viewer"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ServedPage page = ServeAndRead(c.body);
    EXPECT_TRUE(page.result);
    EXPECT_EQ(page.fields, c.expected);
    EXPECT_EQ(page.lines, c.lines);
  }
}

TEST(GetInfo, FollowsRedirectionsAndKeepsTheLastPageAlone) {
  TestHttpServer server;
  // Fields come only from the last page of the chain. The first page's product and client file
  // name are cleared once later pages are read, and the third page's empty wuRedirection ends the
  // chain with RedirectionURL empty.
  server.Route("/first.html",
               Response::Ok(Join({Meta("wuProduct", "First"), Meta("wuClientSideName", "first.exe"),
                                  Meta("wuRedirection", "http://127.0.0.1/second.html")},
                                 "\r\n")));
  // A bare path is fetched from the server of the first page.
  server.Route(
      "/second.html",
      Response::Ok(Join({Meta("wuAuthor", "Second"), Meta("wuRedirection", "/third.html")}, "\r\n")));
  server.Route("/third.html",
               Response::Ok(Join(
                   {Meta("wuProduct", "Third"), Meta("wuVersion", "3.0"), Meta("wuRedirection", "")}, "\n")));
  PageReader reader(server, "/first.html");
  reader.GetInfo();

  EXPECT_TRUE(reader.Result());
  EXPECT_EQ(reader.Fields(), (PageFields{.ProductName = u"Third", .ProductVersion = u"3.0"}));
  // Three requests in order; the third comes from a bare path on the same server.
  EXPECT_EQ(Targets(server), (std::vector<std::string>{"/first.html", "/second.html", "/third.html"}));
  EXPECT_EQ(reader.errors(), 0);
}

TEST(GetInfo, FailedReadOfARedirectionTarget) {
  struct Case {
    const char* what;
    std::string target;
  };
  const Case cases[] = {
      {"empty body", "http://127.0.0.1/empty.html"},
      {"connection reset before any byte", "http://127.0.0.1/reset.html"},
  };
  // For either failure the read ends with no result and one error event. ProductName,
  // ProductVersion and Author from the first page are cleared, while its ClientFileName and the
  // redirection address that failed stay.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestHttpServer server;
    const std::string first =
        Join({Meta("wuProduct", "First"), Meta("wuVersion", "1.0"), Meta("wuClientSideName", "first.exe"),
              Meta("wuAuthor", "A"), Meta("wuRedirection", c.target)},
             "\r\n");
    server.Route("/first.html", Response::Ok(first));
    server.Route("/empty.html", Response::Ok(""));
    server.Route("/reset.html", Response::Ok("never sent").ResetAfter(0));
    PageReader reader(server, "/first.html");
    reader.GetInfo();

    EXPECT_FALSE(reader.Result());
    EXPECT_EQ(reader.Fields(),
              (PageFields{.ClientFileName = u"first.exe", .RedirectionURL = FromUtf8(c.target)}));
    EXPECT_EQ(reader.errors(), 1);
    // The lines of the page that redirected stay.
    ASSERT_EQ(reader.component().Info().size(), 5u);
    // The first kept line is the first page's opening tag, not text from the page that failed.
    EXPECT_EQ(reader.component().Info()[0], FromUtf8(Meta("wuProduct", "First")));
  }
}

// A RedirectionURL already set when GetInfo starts is read instead of the configured /never.html,
// which is never requested. The empty page fails: six stale fields are cleared, ClientFileName
// keeps its stale value, and the redirection address stays.
TEST(GetInfo, ReadsTheRedirectionLeftFromBeforeAndClearsSixFields) {
  TestHttpServer server;
  server.Route("/empty.html", Response::Ok(""));
  PageReader reader(server, "/never.html");
  TwuWebUpdate& c = reader.component();
  for (Text* field :
       {&TwuWebUpdateAccess::ProductName(c), &TwuWebUpdateAccess::ClientFileName(c),
        &TwuWebUpdateAccess::ProductVersion(c), &TwuWebUpdateAccess::Author(c), &TwuWebUpdateAccess::EMail(c),
        &TwuWebUpdateAccess::UpdateURL(c), &TwuWebUpdateAccess::RunParameters(c)}) {
    *field = u"stale";
  }
  TwuWebUpdateAccess::RedirectionURL(c) = TestHttpServer::url("/empty.html");
  reader.GetInfo();

  EXPECT_FALSE(reader.Result());
  EXPECT_EQ(reader.Fields(),
            (PageFields{.ClientFileName = u"stale", .RedirectionURL = TestHttpServer::url("/empty.html")}));
  EXPECT_EQ(Targets(server), std::vector<std::string>{"/empty.html"});
  EXPECT_EQ(reader.errors(), 1);
}

// A chain that comes back to an address it read, or grows past eight pages, fails like a page
// that cannot be read: no result, one error event, the address that was refused kept.
TEST(GetInfo, BoundsTheChainOfRedirections) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> pages;  // target, redirection
    std::size_t requests;
    bool result;
    std::u16string refused;
  };
  // nine chains /p1 to /p9, with each page pointing to the next and /p9 pointing nowhere; eight is
  // its tail, /p2 to /p9.
  std::vector<std::pair<std::string, std::string>> nine;
  for (int i = 1; i <= 9; ++i) {
    nine.emplace_back("/p" + std::to_string(i), i < 9 ? "http://127.0.0.1/p" + std::to_string(i + 1) : "");
  }
  const std::vector<std::pair<std::string, std::string>> eight(nine.begin() + 1, nine.end());
  const Case cases[] = {
      {"a page redirecting to itself", {{"/p1", "http://127.0.0.1/p1"}}, 1, false, u"http://127.0.0.1/p1"},
      {"two pages redirecting to each other",
       {{"/p1", "http://127.0.0.1/p2"}, {"/p2", "http://127.0.0.1/p1"}},
       2,
       false,
       u"http://127.0.0.1/p1"},
      // Addresses compare exactly: another spelling of the same page is read once more.
      {"a page redirecting to itself under another spelling",
       {{"/p1", "HTTP://127.0.0.1/p1"}},
       2,
       false,
       u"HTTP://127.0.0.1/p1"},
      {"eight pages", eight, 8, true, u""},
      {"nine pages", nine, 8, false, u"http://127.0.0.1/p9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestHttpServer server;
    for (const auto& [target, redirection] : c.pages) {
      server.Route(target, Response::Ok(Join({Meta("wuProduct", target), Meta("wuVersion", "1.0"),
                                              Meta("wuClientSideName", target + ".exe"),
                                              Meta("wuRedirection", redirection)},
                                             "\r\n")));
    }
    PageReader reader(server, c.pages.front().first);
    reader.GetInfo();

    EXPECT_EQ(server.request_count(), c.requests);
    EXPECT_EQ(reader.Result(), c.result);
    // A failure raises exactly one error event and a success none.
    EXPECT_EQ(reader.errors(), c.result ? 0 : 1);
    // On failure RedirectionURL holds the refused address; after a full chain it holds the last
    // page's empty redirection.
    EXPECT_EQ(reader.component().RedirectionURL(), c.refused);
    if (c.result) {
      EXPECT_EQ(reader.component().ProductName(), FromUtf8(c.pages.back().first));
    } else {
      // A refused chain clears the product fields instead of keeping those of the last page read.
      EXPECT_EQ(reader.component().ProductName(), u"");
      EXPECT_EQ(reader.component().ProductVersion(), u"");
    }
  }
}

// UTF-8 pages read as UTF-8, other pages as Windows-1252; the windows count characters, not bytes.
TEST(GetInfo, NonAsciiText) {
  struct Case {
    const char* what;
    std::string body;
    PageFields expected;
  };
  std::string u_umlauts;
  // 200 ü characters take 400 bytes in UTF-8, so the 200-character Author shows the value window
  // is counted in characters.
  for (int i = 0; i < 200; ++i) u_umlauts += "\xC3\xBC";
  // The 1024 bytes of x fill the start of the page with ASCII, so the first non-ASCII bytes arrive
  // only after them and must still be read as UTF-8. The Windows-1252 row spells the first row's
  // text in single bytes and must give the same characters.
  const Case cases[] = {
      {"UTF-8",
       Meta("wuProduct", "Bildbetrachter f\xC3\xBCr Gro\xC3\x9F und Klein \xE2\x80\x93 \xE2\x82\xAC") +
           "\r\n" + Meta("wuAuthor", "\xF0\x9F\x98\x80 J\xC3\xBCrgen"),
       {.ProductName = u"Bildbetrachter f\u00fcr Gro\u00df und Klein \u2013 \u20ac",
        .Author = u"\U0001F600 J\u00fcrgen"}},
      {"UTF-8, 200 characters in 400 bytes", Meta("wuAuthor", u_umlauts), {.Author = Text(200, u'\u00fc')}},
      {"UTF-8 across the first block boundary",
       std::string(1024, 'x') + "\xC3\xBC\r\n" + Meta("wuAuthor", "\xC3\xBC"),
       {.Author = u"\u00fc"}},
      {"Windows-1252",
       Meta("wuProduct", "Bildbetrachter f\xFCr Gro\xDF und Klein \x96 \x80") + "\r\n" +
           Meta("wuAuthor", "J\xFCrgen"),
       {.ProductName = u"Bildbetrachter f\u00fcr Gro\u00df und Klein \u2013 \u20ac",
        .Author = u"J\u00fcrgen"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case is the only page on a fresh server, and the read must succeed for every encoding.
    const ServedPage page = ServeAndRead(c.body);
    EXPECT_TRUE(page.result);
    EXPECT_EQ(page.fields, c.expected);
  }
}

}  // namespace
}  // namespace wu
