// A hostile or broken server, one behaviour per row, against the component through the real
// HTTP layer: nothing crashes or hangs, a page read into memory stays within its cap, the
// outcome (result, events, file, information lines) is the one the row names, nothing is written
// outside the target folder, and nothing is started that is not signed by a trusted publisher.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/minisign_fixtures.h"
#include "tests/support/scoped_http_limits.h"
#include "tests/support/transfer_fixture.h"
#include "update_engine/text/utf.h"

namespace wu::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Short limits, so that every stall ends the transfer within a second or two; rows that must
// succeed never wait that long between bytes.
constexpr auto kConnectLimit = 5s;
constexpr auto kStallLimit = 1500ms;
// Slower than the stall limit: the transfer gives up after the first byte.
constexpr auto kSlowDrip = 5s;
// What a page read into memory may hold at most, and the largest block read at once.
constexpr std::size_t kPageCap = 16 * 1024 * 1024;
constexpr std::size_t kBlock = 1025;

const TextLines kOldInfo = {u"lines of the page read before"};

std::string Meta(const std::string& name, const std::string& value) {
  return "<META NAME=\"" + name + "\" CONTENT=\"" + value + "\">";
}
const std::string kProductLine = Meta("wuProduct", "Viewer");
const std::string kVersionLine = Meta("wuVersion", "2.0");
const std::string kPage = kProductLine + "\r\n" + kVersionLine + "\r\n";

// What a row drives.
enum class Use {
  kPage,   // the information page (with its redirections) read into FInfo and parsed
  kFile,   // the update file into the target folder, Content-Length required
  kCheck,  // a whole check of /page.html, whose update file is the signed test update
};

struct FileSize {
  std::uint64_t min;
  std::uint64_t max;
};
constexpr FileSize Exactly(std::uint64_t size) { return {size, size}; }

// Where the test's files live: Folder/target is the target folder, Folder holds nothing else.
struct Places {
  fs::path folder;
  fs::path target;
};

using Script = std::function<void(TestHttpServer& server, const Places& places)>;

struct Row {
  const char* name;
  Use use;
  Script serve;
  bool result;
  int errors = 0;
  // kFile, kCheck: the file left in the target folder, and its size.
  std::optional<std::string> file = std::nullopt;
  FileSize size = {0, ~std::uint64_t{0}};
  // kPage: the number of lines FInfo holds afterwards; none when it keeps its former lines.
  std::optional<std::size_t> info_lines = std::nullopt;
  Text product = u"";
  Text version = u"";
  std::size_t requests = 1;
  // kCheck: whether the signed test update's publisher is trusted, and the arguments it was
  // started with (none: nothing may start).
  bool trusted = false;
  std::optional<std::vector<std::string>> started_with = std::nullopt;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// The same response for the page and for the update file.
Script Serve(Response r) {
  return [r = std::move(r)](TestHttpServer& server, const Places&) {
    server.Route("/page.html", r);
    server.Route("/update.exe", r);
  };
}

// A head that starts like HTTP and then sends header lines for ever.
Response EndlessHeaderLines() {
  Response r = Response::Raw("HTTP/1.0 200 OK\r\n");
  r.generator = [](std::uint64_t offset, char* out, std::size_t capacity) {
    static const std::string line = "X-Filler: " + std::string(100, 'a') + "\r\n";
    for (std::size_t i = 0; i < capacity; ++i) out[i] = line[(offset + i) % line.size()];
    return capacity;
  };
  r.generated_size = std::nullopt;
  return r;
}

std::string ManyLines(std::size_t count) {
  std::string page;
  for (std::size_t i = 1; i < count; ++i) page += "line " + std::to_string(i) + "\n";
  return page + kVersionLine + "\n";
}

// Pages /r/0, /r/1, ... each naming the next one.
void ServeEndlessChain(TestHttpServer& server, const Places&) {
  server.SetDefault([](const RecordedRequest& request) {
    const std::string prefix = "/r/";
    const int n = request.target.starts_with(prefix) ? std::stoi(request.target.substr(prefix.size())) : 0;
    return Response::Ok(kPage + Meta("wuRedirection", "http://127.0.0.1/r/" + std::to_string(n + 1)) + "\n");
  });
  server.Route("/page.html", Response::Ok(kPage + Meta("wuRedirection", "/r/0") + "\n"));
}

// "$FOLDER" in Text replaced by the folder that holds the target folder.
std::string WithFolder(std::string text, const Places& places) {
  constexpr std::string_view kFolder = "$FOLDER";
  for (std::size_t at; (at = text.find(kFolder)) != std::string::npos;)
    text.replace(at, kFolder.size(), places.folder.string());
  return text;
}

// A check whose page names the signed test update at /update.sh with these client file name and
// run parameters (with WithFolder applied).
Script ServeUpdate(std::string client_file_name, std::string run_parameters) {
  return [=](TestHttpServer& server, const Places& places) {
    auto expand = [&](const std::string& text) { return WithFolder(text, places); };
    server.Route("/page.html", Response::Ok(kPage + Meta("wuDownload", "/update.sh") + "\r\n" +
                                            Meta("wuClientSideName", expand(client_file_name)) + "\r\n" +
                                            Meta("wuRunParameters", expand(run_parameters)) + "\r\n"));
    server.Route("/update.sh", Response::Ok(ReadFileBytes(FixturePath("minisign/update.sh"))));
    server.Route("/update.sh.minisig",
                 Response::Ok(ReadFileBytes(FixturePath("minisign/update.sh.minisig"))));
  };
}

// What the test update records when it gets no argument: printf prints its format once.
const std::vector<std::string> kNoArguments = {""};

const std::uint64_t kUpdateSize = fs::file_size(FixturePath("minisign/update.sh"));

const Row kRows[] = {
    // Not HTTP at all.
    {.name = "GreetingOfAnotherProtocol",
     .use = Use::kPage,
     .serve = Serve(Response::Raw("SSH-2.0-OpenNothing_1.0\r\n").Body(kPage)),
     .result = false,
     .errors = 1},
    {.name = "BinaryInsteadOfAHead",
     .use = Use::kFile,
     .serve = Serve(Response::Raw(std::string("\x16\x03\x01\x02\x00\x01\x00", 7))),
     .result = false,
     .errors = 1},
    {.name = "HeaderLinesWithoutColons",
     .use = Use::kFile,
     .serve =
         Serve(Response::Raw("HTTP/1.0 200 OK\r\nno colon here\r\n\x01\x02\x03\r\nContent-Length: 3\r\n\r\n")
                   .Body("abc")),
     .result = false,
     .errors = 1},
    // A head that never ends: it stalls, or grows without end.
    {.name = "HeadThatStalls",
     .use = Use::kPage,
     .serve = Serve(Response::Raw("HTTP/1.0 200 OK\r\nServer: slow\r\n").StallAfter(0)),
     .result = false,
     .errors = 1},
    {.name = "HeadThatGrowsWithoutEnd",
     .use = Use::kPage,
     .serve = Serve(EndlessHeaderLines()),
     .result = false,
     .errors = 1},
    {.name = "HeadThatGrowsWithoutEndBeforeAFile",
     .use = Use::kFile,
     .serve = Serve(EndlessHeaderLines()),
     .result = false,
     .errors = 1},
    // Content-Length values.
    {.name = "ContentLengthNegative",
     .use = Use::kFile,
     .serve = Serve(Response::Ok("abc").ContentLength("-1")),
     .result = false,
     .errors = 1,
     .file = "update.exe",
     .size = Exactly(0)},
    {.name = "ContentLengthHexadecimal",
     .use = Use::kFile,
     .serve = Serve(Response::Pattern(3000).ContentLength("0xBB8")),
     .result = true,
     .file = "update.exe",
     .size = Exactly(3000)},
    {.name = "ContentLengthWithSignAndBlanks",
     .use = Use::kFile,
     .serve = Serve(Response::Ok("abc").ContentLength("  +3  ")),
     .result = true,
     .file = "update.exe",
     .size = Exactly(3)},
    {.name = "ContentLengthWithBlankInside",
     .use = Use::kFile,
     .serve = Serve(Response::Ok("abc").ContentLength("1 2")),
     .result = false},
    {.name = "ContentLengthNotANumber",
     .use = Use::kPage,
     .serve = Serve(Response::Ok(kPage).ContentLength("lots")),
     .result = false},
    {.name = "ContentLengthLargestAccepted",
     .use = Use::kFile,
     .serve = Serve(Response::Pattern(3000).ContentLength("2147483647")),
     .result = false,
     .errors = 1,
     .file = "update.exe",
     .size = Exactly(3000)},
    {.name = "ContentLengthOneTooLarge",
     .use = Use::kFile,
     .serve = Serve(Response::Pattern(3000).ContentLength("2147483648")),
     .result = false},
    {.name = "ContentLengthFarTooLarge",
     .use = Use::kFile,
     .serve = Serve(Response::Pattern(3000).ContentLength("99999999999999999999999999999999")),
     .result = false},
    {.name = "ContentLengthFarTooLargeForAPage",
     .use = Use::kPage,
     .serve = Serve(Response::Ok(kPage).ContentLength("18446744073709551616")),
     .result = false},
    // Two lengths that disagree are no length at all, like one that does not convert.
    {.name = "TwoContentLengthsThatDisagree",
     .use = Use::kFile,
     .serve = Serve(Response::Pattern(3000).ContentLength("3000").Header("Content-Length: 10")),
     .result = false},
    {.name = "TwoContentLengthsThatAgree",
     .use = Use::kFile,
     .serve = Serve(Response::Pattern(3000).ContentLength("3000").Header("Content-Length: 3000")),
     .result = true,
     .file = "update.exe",
     .size = Exactly(3000)},
    // A chunked body sent although the request was HTTP/1.0: the chunks' data is the content.
    {.name = "ChunkedPage",
     .use = Use::kPage,
     .serve = Serve(Response::Ok("10\r\n" + kProductLine.substr(0, 16) + "\r\n0\r\n\r\n")
                        .WithoutContentLength()
                        .Header("Transfer-Encoding: chunked")),
     .result = true,
     .info_lines = 1},
    // Bodies that never end.
    {.name = "PageBeyondItsCap",
     .use = Use::kPage,
     .serve = Serve(Response::Pattern(std::nullopt)),
     .result = false,
     .errors = 1},
    {.name = "PageBeyondItsCapWithItsLengthAnnounced",
     .use = Use::kPage,
     .serve = Serve(Response::Pattern(kPageCap + 1)),
     .result = false,
     .errors = 1},
    {.name = "FileBeyondItsContentLength",
     .use = Use::kFile,
     .serve = Serve(Response::Pattern(std::nullopt).ContentLength("3000")),
     .result = false,
     .errors = 1,
     .file = "update.exe",
     .size = {3001, 3000 + kBlock}},
    // Slow and broken connections. A page keeps what arrived before the stall.
    {.name = "PageDrippingSlowerThanTheStallLimit",
     .use = Use::kPage,
     .serve = Serve(Response::Ok(kPage).Drip(kSlowDrip)),
     .result = true,
     .info_lines = 1},
    {.name = "FileDrippingSlowerThanTheStallLimit",
     .use = Use::kFile,
     .serve = Serve(Response::Pattern(3000).Drip(kSlowDrip)),
     .result = false,
     .errors = 1,
     .file = "update.exe",
     .size = Exactly(1)},
    {.name = "FileResetMidBody",
     .use = Use::kFile,
     .serve = Serve(Response::Pattern(3000).ResetAfter(2050)),
     .result = false,
     .errors = 1,
     .file = "update.exe",
     .size = {0, 2050}},
    // Redirections.
    {.name = "PageRedirectingToItself",
     .use = Use::kPage,
     .serve = Serve(Response::Ok(kPage + Meta("wuRedirection", "http://127.0.0.1/page.html"))),
     .result = false,
     .errors = 1,
     .info_lines = 3},
    // The first page's address is spelt in full and then as a bare path, so it is read twice; the
    // bound on the chain stops it all the same.
    {.name = "PagesRedirectingToEachOther",
     .use = Use::kPage,
     .serve =
         [](TestHttpServer& server, const Places&) {
           server.Route("/page.html", Response::Ok(kPage + Meta("wuRedirection", "/other.html")));
           server.Route("/other.html", Response::Ok(kPage + Meta("wuRedirection", "/page.html")));
         },
     .result = false,
     .errors = 1,
     .info_lines = 3,
     .requests = 3},
    {.name = "RedirectionChainWithoutEnd",
     .use = Use::kPage,
     .serve = ServeEndlessChain,
     .result = false,
     .errors = 1,
     .info_lines = 3,
     .requests = 8},
    {.name = "HttpRedirectionToItselfIsNotFollowed",
     .use = Use::kPage,
     .serve = Serve(Response::Status("HTTP/1.0 302 Found", "moved\n").Header("Location: /page.html")),
     .result = true,
     .info_lines = 1},
    // Page contents.
    {.name = "PageWithNulBytes",
     .use = Use::kPage,
     .serve = Serve(Response::Ok(kProductLine + "\r\n" + std::string(1, '\0') + kVersionLine)),
     .result = true,
     .info_lines = 1,
     .product = u"Viewer"},
    {.name = "PageInvalidUtf8",
     .use = Use::kPage,
     .serve = Serve(Response::Ok(Meta("wuProduct", "Caf\xe9 \xff\xfe") + "\n" + kVersionLine)),
     .result = true,
     .info_lines = 2,
     .product = u"Caf\u00e9 \u00ff\u00fe",
     .version = u"2.0"},
    {.name = "PageWithALineOfOneMiB",
     .use = Use::kPage,
     .serve = Serve(Response::Ok(kProductLine + "\r\n" + std::string(1 << 20, 'x') + kVersionLine)),
     .result = true,
     .info_lines = 2,
     .product = u"Viewer",
     .version = u"2.0"},
    {.name = "PageWithAHundredThousandLines",
     .use = Use::kPage,
     .serve = Serve(Response::Ok(ManyLines(100000))),
     .result = true,
     .info_lines = 100000,
     .version = u"2.0"},
    // Client file names: only a bare name inside the target folder is ever written.
    {.name = "ClientFileNameParentFolder",
     .use = Use::kCheck,
     .serve = ServeUpdate("..", ""),
     .result = false,
     .requests = 2},
    {.name = "ClientFileNameSameFolder",
     .use = Use::kCheck,
     .serve = ServeUpdate(".", ""),
     .result = false,
     .requests = 2},
    {.name = "ClientFileNameEmpty",
     .use = Use::kCheck,
     .serve = ServeUpdate("", ""),
     .result = false,
     .requests = 2},
    {.name = "ClientFileNameAbsolutePath",
     .use = Use::kCheck,
     .serve = ServeUpdate("/etc/passwd", ""),
     .result = true,
     .file = "passwd",
     .size = Exactly(kUpdateSize),
     .requests = 2},
    {.name = "ClientFileNameClimbingWithBackslashes",
     .use = Use::kCheck,
     .serve = ServeUpdate("a\\..\\..\\b", ""),
     .result = true,
     .file = "b",
     .size = Exactly(kUpdateSize),
     .requests = 2},
    {.name = "ClientFileNameClimbingToTheFolderAbove",
     .use = Use::kCheck,
     .serve = ServeUpdate("../escaped", ""),
     .result = true,
     .file = "escaped",
     .size = Exactly(kUpdateSize),
     .requests = 2},
    // Run parameters reach the signed update as literal arguments; nothing in them runs.
    {.name = "RunParametersWithQuotesAndSeparators",
     .use = Use::kCheck,
     .serve = ServeUpdate("update.sh", "'two words' &quot;x&quot; it''s ; touch $FOLDER/semicolon | x && y"),
     .result = true,
     .file = "update.sh",
     .size = Exactly(kUpdateSize),
     .requests = 3,
     .trusted = true,
     .started_with = std::vector<std::string>{"two words", "&quot;x&quot;", "its", ";", "touch",
                                              "$FOLDER/semicolon", "|", "x", "&&", "y"}},
    {.name = "RunParametersWithSubstitutions",
     .use = Use::kCheck,
     .serve = ServeUpdate("update.sh", "$(touch $FOLDER/dollar) `touch $FOLDER/backtick` ${HOME} ~ *"),
     .result = true,
     .file = "update.sh",
     .size = Exactly(kUpdateSize),
     .requests = 3,
     .trusted = true,
     .started_with = std::vector<std::string>{"$(touch", "$FOLDER/dollar)", "`touch", "$FOLDER/backtick`",
                                              "${HOME}", "~", "*"}},
    // A value cannot span lines: without its closing quote on the line it comes out empty.
    {.name = "RunParametersWithANewline",
     .use = Use::kCheck,
     .serve = ServeUpdate("update.sh", "--first\r\n; touch $FOLDER/newline"),
     .result = true,
     .file = "update.sh",
     .size = Exactly(kUpdateSize),
     .requests = 3,
     .trusted = true,
     .started_with = kNoArguments},
    // Past 254 characters a value comes out empty.
    {.name = "RunParametersOfTenThousandCharacters",
     .use = Use::kCheck,
     .serve = ServeUpdate("update.sh", std::string(10000, 'a')),
     .result = true,
     .file = "update.sh",
     .size = Exactly(kUpdateSize),
     .requests = 3,
     .trusted = true,
     .started_with = kNoArguments},
    // A quote left open makes the parameters unusable: nothing starts.
    {.name = "RunParametersWithAnOpenQuote",
     .use = Use::kCheck,
     .serve = ServeUpdate("update.sh", "'open ; touch $FOLDER/open"),
     .result = true,
     .file = "update.sh",
     .size = Exactly(kUpdateSize),
     .requests = 3,
     .trusted = true},
    // A file the publisher did not sign never starts, whatever its parameters.
    {.name = "UnsignedUpdateFile",
     .use = Use::kCheck,
     .serve =
         [](TestHttpServer& server, const Places& places) {
           ServeUpdate("update.sh", "--install")(server, places);
           server.Route("/update.sh", Response::Ok("#!/bin/sh\ntouch \"$0.ran\"\n"));
         },
     .result = true,
     .file = "update.sh",
     .size = Exactly(25),
     .requests = 3,
     .trusted = true},
};

class HostileServer : public TransferFixture, public ::testing::WithParamInterface<Row> {
 protected:
  HostileServer() {
    fs::create_directory(places.target);
    TwuWebUpdateAccess::Info(component) = kOldInfo;
    component.ProductInfo().SetURL(TestHttpServer::url("/page.html"));
    component.ProductInfo().SetVersion(u"1.0");
    component.SetTargetFolder(FromUtf8(places.target.string()));
    component.SetOptions({uoRunUpdate, uoTerminate});
    component.SetOnCannotExecute([this](TwuWebUpdate&) { ++cannot_execute; });
    // As the updater does: no information dialog.
    component.SetOnBeforeShowInfo([](TwuWebUpdate&, bool& show_info, bool&) { show_info = false; });
  }

  // Names of the entries in Folder.
  static std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }

  ScopedHttpLimits limits{kConnectLimit, kStallLimit};
  const Places places{folder.path(), folder.path() / "target"};
  int cannot_execute = 0;
};

TEST_P(HostileServer, EndsWithTheNamedOutcomeAndNothingElse) {
  const Row& row = GetParam();
  row.serve(server, places);
  std::size_t largest_page = 0;
  events.on_download = [&](TwuWebUpdate&, std::int32_t, std::int32_t downloaded) {
    largest_page = std::max<std::size_t>(largest_page, downloaded);
  };
  if (row.trusted) component.SetTrustedKeys({FixtureKey("publisher")});

  bool result = false;
  switch (row.use) {
    case Use::kPage:
      TwuWebUpdateAccess::GetInfo(component);
      result = component.DownloadResult();
      break;
    case Use::kFile:
      Download("/update.exe", FromUtf8((places.target / "update.exe").string()));
      result = component.DownloadResult();
      break;
    case Use::kCheck:
      result = component.CheckForAnUpdate();
      break;
  }

  EXPECT_EQ(result, row.result);
  EXPECT_EQ(events.errors, row.errors);
  // Every connection the transfer opened has been released.
  EXPECT_TRUE(server.WaitUntilIdle());
  EXPECT_EQ(server.request_count(), row.requests);

  if (row.use == Use::kPage) {
    // Memory stays bounded: a page is never held beyond its cap.
    EXPECT_LE(largest_page, kPageCap);
    if (row.info_lines) {
      EXPECT_EQ(component.Info().size(), *row.info_lines);
    } else {
      EXPECT_EQ(component.Info(), kOldInfo);
    }
    EXPECT_EQ(component.ProductName(), row.product);
    EXPECT_EQ(component.ProductVersion(), row.version);
  }

  std::set<std::string> written;
  if (row.use == Use::kCheck && row.result) {
    // Whatever the check downloaded was either started with the named arguments or refused.
    EXPECT_EQ(cannot_execute, row.started_with ? 0 : 1);
    EXPECT_EQ(host->TerminateRequests(), 1);
    if (row.started_with) {
      const fs::path started = places.target / *row.file;
      std::vector<std::string> expected;
      for (const std::string& argument : *row.started_with) expected.push_back(WithFolder(argument, places));
      EXPECT_EQ(RecordedArguments(started), expected);
      for (const char* record : {".args", ".ids", ".fds"}) written.insert(*row.file + record);
    }
  }

  // Nothing beside the target folder, and in it only the file that may be left there.
  EXPECT_EQ(Entries(places.folder), std::set<std::string>{"target"});
  if (row.file) {
    written.insert(*row.file);
    const fs::path file = places.target / *row.file;
    const std::uint64_t size = fs::is_regular_file(file) ? fs::file_size(file) : 0;
    EXPECT_GE(size, row.size.min);
    EXPECT_LE(size, row.size.max);
  }
  EXPECT_EQ(Entries(places.target), written);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileServer, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace wu::testing
