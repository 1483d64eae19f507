// A hostile or broken server, one behaviour per row, against the component through the real
// HTTP layer: nothing crashes or hangs, a page read into memory stays within its cap, the
// outcome (result, error events, file, information lines) is the one the row names, and nothing
// is written outside the target folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/scoped_http_limits.h"
#include "tests/support/transfer_fixture.h"

namespace wu::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Short limits, so that every stall ends the transfer in well under a second or two; rows that
// must succeed never wait that long between bytes.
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

// What the transfer is used for in a row.
enum class Use {
  kPage,  // the information page (with redirections) read into FInfo and parsed
  kFile,  // the update file, Content-Length required
};

struct FileSize {
  std::uint64_t min;
  std::uint64_t max;
};
FileSize Exactly(std::uint64_t size) { return {size, size}; }

struct Row {
  const char* name;
  Use use;
  std::function<void(TestHttpServer&)> serve;  // scripts /page.html or /update.exe
  bool result;
  int errors;
  // kFile: the size of the file left behind; none when no file may be created.
  std::optional<FileSize> file = std::nullopt;
  // kPage: the lines FInfo holds afterwards; none when it must keep its former lines.
  std::optional<std::size_t> info_lines = std::nullopt;
  Text product = u"";
  Text version = u"";
  std::size_t requests = 1;
};

std::function<void(TestHttpServer&)> Serve(Response r) {
  return [r = std::move(r)](TestHttpServer& server) {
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
void ServeEndlessChain(TestHttpServer& server) {
  server.SetDefault([](const RecordedRequest& request) {
    const std::string prefix = "/r/";
    const int n = request.target.starts_with(prefix) ? std::stoi(request.target.substr(prefix.size())) : 0;
    return Response::Ok(kPage + Meta("wuRedirection", "http://127.0.0.1/r/" + std::to_string(n + 1)) + "\n");
  });
  server.Route("/page.html", Response::Ok(kPage + Meta("wuRedirection", "/r/0") + "\n"));
}

const Row kRows[] = {
    // Not HTTP at all.
    {"GreetingOfAnotherProtocol", Use::kPage, Serve(Response::Raw("SSH-2.0-OpenNothing_1.0\r\n").Body(kPage)),
     false, 1},
    {"BinaryInsteadOfAHead", Use::kFile, Serve(Response::Raw(std::string("\x16\x03\x01\x02\x00\x01\x00", 7))),
     false, 1},
    {"HeaderLinesWithoutColons", Use::kFile,
     Serve(Response::Raw("HTTP/1.0 200 OK\r\nno colon here\r\n\x01\x02\x03\r\nContent-Length: 3\r\n\r\n")
               .Body("abc")),
     false, 1},
    // A head that never ends: it stalls, or grows without end.
    {"HeadThatStalls", Use::kPage, Serve(Response::Raw("HTTP/1.0 200 OK\r\nServer: slow\r\n").StallAfter(0)),
     false, 1},
    {"HeadThatGrowsWithoutEnd", Use::kPage, Serve(EndlessHeaderLines()), false, 1},
    {"HeadThatGrowsWithoutEndBeforeAFile", Use::kFile, Serve(EndlessHeaderLines()), false, 1},
    // Content-Length values.
    {"ContentLengthNegative", Use::kFile, Serve(Response::Ok("abc").ContentLength("-1")), false, 1,
     Exactly(0)},
    {"ContentLengthHexadecimal", Use::kFile, Serve(Response::Pattern(3000).ContentLength("0xBB8")), true, 0,
     Exactly(3000)},
    {"ContentLengthWithSignAndBlanks", Use::kFile, Serve(Response::Ok("abc").ContentLength("  +3  ")), true,
     0, Exactly(3)},
    {"ContentLengthWithBlankInside", Use::kFile, Serve(Response::Ok("abc").ContentLength("1 2")), false, 0},
    {"ContentLengthNotANumber", Use::kPage, Serve(Response::Ok(kPage).ContentLength("lots")), false, 0},
    {"ContentLengthLargestAccepted", Use::kFile, Serve(Response::Pattern(3000).ContentLength("2147483647")),
     false, 1, Exactly(3000)},
    {"ContentLengthOneTooLarge", Use::kFile, Serve(Response::Pattern(3000).ContentLength("2147483648")),
     false, 0},
    {"ContentLengthFarTooLarge", Use::kFile,
     Serve(Response::Pattern(3000).ContentLength("99999999999999999999999999999999")), false, 0},
    {"ContentLengthFarTooLargeForAPage", Use::kPage,
     Serve(Response::Ok(kPage).ContentLength("18446744073709551616")), false, 0},
    {"TwoContentLengthsThatDisagree", Use::kFile,
     Serve(Response::Pattern(3000).ContentLength("3000").Header("Content-Length: 10")), false, 0},
    {"TwoContentLengthsThatAgree", Use::kFile,
     Serve(Response::Pattern(3000).ContentLength("3000").Header("Content-Length: 3000")), true, 0,
     Exactly(3000)},
    // A chunked body sent although the request was HTTP/1.0.
    {"ChunkedPage", Use::kPage,
     Serve(Response::Ok("10\r\n" + kProductLine.substr(0, 16) + "\r\n0\r\n\r\n")
               .WithoutContentLength()
               .Header("Transfer-Encoding: chunked")),
     true, 0, std::nullopt, 1},
    // Bodies that never end.
    {"PageBeyondItsCap", Use::kPage, Serve(Response::Pattern(std::nullopt)), false, 1},
    {"PageBeyondItsCapWithItsLengthAnnounced", Use::kPage, Serve(Response::Pattern(kPageCap + 1)), false, 1},
    {"FileBeyondItsContentLength", Use::kFile, Serve(Response::Pattern(std::nullopt).ContentLength("3000")),
     false, 1, FileSize{3001, 3000 + kBlock}},
    // Slow and broken connections.
    {"PageDrippingSlowerThanTheStallLimit", Use::kPage, Serve(Response::Ok(kPage).Drip(kSlowDrip)), true, 0,
     std::nullopt, 1},
    {"FileDrippingSlowerThanTheStallLimit", Use::kFile, Serve(Response::Pattern(3000).Drip(kSlowDrip)), false,
     1, Exactly(1)},
    {"FileResetMidBody", Use::kFile, Serve(Response::Pattern(3000).ResetAfter(2050)), false, 1,
     FileSize{0, 2050}},
    // Redirections.
    {"PageRedirectingToItself", Use::kPage,
     Serve(Response::Ok(kPage + Meta("wuRedirection", "http://127.0.0.1/page.html"))), false, 1, std::nullopt,
     3},
    // The first page's address is spelt in full and then as a bare path, so it is read twice; the
    // bound on the chain stops it all the same.
    {"PagesRedirectingToEachOther", Use::kPage,
     [](TestHttpServer& server) {
       server.Route("/page.html", Response::Ok(kPage + Meta("wuRedirection", "/other.html")));
       server.Route("/other.html", Response::Ok(kPage + Meta("wuRedirection", "/page.html")));
     },
     false, 1, std::nullopt, 3, u"", u"", 3},
    {"RedirectionChainWithoutEnd", Use::kPage, ServeEndlessChain, false, 1, std::nullopt, 3, u"", u"", 8},
    {"HttpRedirectionToItselfIsNotFollowed", Use::kPage,
     Serve(Response::Status("HTTP/1.0 302 Found", "moved\n").Header("Location: /page.html")), true, 0,
     std::nullopt, 1},
    // Page contents.
    {"PageWithNulBytes", Use::kPage,
     Serve(Response::Ok(kProductLine + "\r\n" + std::string(1, '\0') + kVersionLine)), true, 0, std::nullopt,
     1, u"Viewer"},
    {"PageInvalidUtf8", Use::kPage,
     Serve(Response::Ok(Meta("wuProduct", "Caf\xe9 \xff\xfe") + "\n" + kVersionLine)), true, 0, std::nullopt,
     2, u"Caf\u00e9 \u00ff\u00fe", u"2.0"},
    {"PageWithALineOfOneMiB", Use::kPage,
     Serve(Response::Ok(kProductLine + "\r\n" + std::string(1 << 20, 'x') + kVersionLine)), true, 0,
     std::nullopt, 2, u"Viewer", u"2.0"},
    {"PageWithAHundredThousandLines", Use::kPage, Serve(Response::Ok(ManyLines(100000))), true, 0,
     std::nullopt, 100000, u"", u"2.0"},
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class HostileServer : public TransferFixture, public ::testing::WithParamInterface<Row> {
 protected:
  HostileServer() { TwuWebUpdateAccess::Info(component) = kOldInfo; }

  ScopedHttpLimits limits{kConnectLimit, kStallLimit};
};

TEST_P(HostileServer, EndsWithTheNamedOutcomeAndNothingElse) {
  const Row& row = GetParam();
  row.serve(server);
  std::size_t largest_page = 0;
  events.on_download = [&](TwuWebUpdate&, std::int32_t, std::int32_t downloaded) {
    if (row.use == Use::kPage) largest_page = std::max<std::size_t>(largest_page, downloaded);
  };

  if (row.use == Use::kPage) {
    component.ProductInfo().SetURL(TestHttpServer::url("/page.html"));
    TwuWebUpdateAccess::GetInfo(component);
  } else {
    Download("/update.exe");
  }

  EXPECT_EQ(component.DownloadResult(), row.result);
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

  // The folder holds the output file, when one may be left, and nothing else.
  std::set<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(folder.path())) entries.insert(entry.path().filename());
  if (row.file) {
    EXPECT_EQ(entries, std::set<fs::path>{"update.exe"});
    const std::uint64_t size = fs::exists(target_path()) ? fs::file_size(target_path()) : 0;
    EXPECT_GE(size, row.file->min);
    EXPECT_LE(size, row.file->max);
  } else {
    EXPECT_TRUE(entries.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileServer, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace wu::testing
