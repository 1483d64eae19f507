// The transfer's course in detail: blocks and events, the Content-Length forms, the port, the
// files it cannot write, errors from handlers, page text, the page limit and stalls.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "tests/support/scoped_file_size_limit.h"
#include "tests/support/scoped_http_limits.h"
#include "tests/support/transfer_fixture.h"

namespace wu::testing {
namespace {

using namespace std::chrono_literals;

// Takes the loopback server, the component, the recorded events and the host counters from
// TransferFixture. Tests that run several transfers re-attach a fresh DownloadEvents, so that the
// counts start from zero each time.
class HttpDownload : public TransferFixture {};

TEST_F(HttpDownload, CompleteFileArrivesInBlocksWithOneEventAndOneMessageRoundEach) {
  const std::string body = PatternBytes(3000);
  server.Route("/file.exe", Response::Ok(body));
  component.Abort();  // a request made while no transfer runs does not stop the next one

  Download("/file.exe");

  EXPECT_TRUE(component.DownloadResult());
  EXPECT_EQ(events.errors, 0);
  EXPECT_EQ(TargetContents(), body);
  EXPECT_EQ(component.FileSize(), 3000);
  EXPECT_EQ(component.DownloadedSize(), 3000u);
  // Blocks hold at most 1025 bytes, so 3000 bytes need at least three, for example 1025 + 1025 +
  // 950.
  ASSERT_GE(events.progress.size(), 3u);
  std::int32_t previous = 0;
  for (const Progress& p : events.progress) {
    EXPECT_EQ(p.total, 3000);
    EXPECT_GT(p.downloaded - previous, 0);
    EXPECT_LE(p.downloaded - previous, 1025);
    previous = p.downloaded;
  }
  // The last event reports the full 3000, so no bytes arrive after the last progress event.
  EXPECT_EQ(previous, 3000);
  // Each block raises one progress event and then one round of host message processing, so the two
  // counts match.
  EXPECT_EQ(host->process_messages, static_cast<int>(events.progress.size()));
  EXPECT_EQ(server.request_count(), 1u);
  // WaitUntilIdle returns false when a connection is still open after the transfer has ended.
  EXPECT_TRUE(server.WaitUntilIdle());
}

// The port is held wider than 16 bits, but only its low 16 bits reach the socket, so server.port()
// + 65536 wraps back to server.port().
TEST_F(HttpDownload, OnlyTheLow16BitsOfHTTPPortCount) {
  server.Route("/file.exe", Response::Ok("abc"));
  component.SetHTTPPort(server.port() + 65536u);  // as 65616 reaches port 80
  Download("/file.exe");
  EXPECT_TRUE(component.DownloadResult());
  EXPECT_EQ(TargetContents(), "abc");
}

TEST_F(HttpDownload, ContentLengthFormsThatConvertAndRepeatedHeaders) {
  struct Case {
    Response response;
    bool result;
    int errors;
  };
  const std::string body = PatternBytes(3000);
  // In file mode a body that differs from Content-Length fails, so each accepted form must convert
  // to 3000: $, 0x and X hex prefixes, a plus sign, leading spaces and leading zeros. "-1" fails
  // with an error event. Disagreeing repeats fail without one, like text that does not convert.
  const Case cases[] = {
      {Response::Ok(body).ContentLength("$BB8"), true, 0},
      {Response::Ok(body).ContentLength("0x0bb8"), true, 0},
      {Response::Ok(body).ContentLength("X0BB8"), true, 0},
      {Response::Ok(body).ContentLength("+3000"), true, 0},
      {Response::Ok(body).ContentLength("   3000"), true, 0},
      {Response::Ok(body).ContentLength("003000"), true, 0},
      {Response::Ok(body).ContentLength("-1"), false, 1},
      // Repeated headers count only when they agree; otherwise the length does not convert.
      {Response::Ok(body).ContentLength("3000").Header("Content-Length: 3000"), true, 0},
      {Response::Ok(body).ContentLength("3000").Header("Content-Length: 5"), false, 0},
      {Response::Ok(body).ContentLength("5").Header("Content-Length: 3000"), false, 0},
      {Response::Ok(body).WithoutContentLength().Header("content-LENGTH: 3000"), true, 0},
  };
  for (const Case& c : cases) {
    // Labels each failure with the Content-Length text that was sent.
    SCOPED_TRACE(c.response.length_text);
    server.Route("/file.exe", c.response);
    // A fresh DownloadEvents per case keeps error counts from adding up across cases.
    events = DownloadEvents();
    events.Attach(component);
    Download("/file.exe");
    EXPECT_EQ(component.DownloadResult(), c.result);
    EXPECT_EQ(events.errors, c.errors);
  }
}

TEST_F(HttpDownload, ContentLengthZeroGivesAnEmptyFileAndTwoGiBFailsWithoutEvent) {
  server.Route("/empty", Response::Ok(""));
  Download("/empty");
  EXPECT_TRUE(component.DownloadResult());
  EXPECT_EQ(TargetContents(), "");
  EXPECT_EQ(events.errors, 0);
  // With no body byte there is no block, so no progress event is raised.
  EXPECT_TRUE(events.progress.empty());

  // Removing the file first lets the nullopt check below prove that the 2 GiB case never created
  // the file.
  std::filesystem::remove(target_path());
  // 2147483648 is one past the largest int32, so it cannot be stored in FileSize. The transfer
  // fails without an error event and without creating the file.
  server.Route("/huge", Response::Ok("abc").ContentLength("2147483648"));
  Download("/huge");
  EXPECT_FALSE(component.DownloadResult());
  EXPECT_EQ(events.errors, 0);
  EXPECT_EQ(TargetContents(), std::nullopt);
}

TEST_F(HttpDownload, AFileThatCannotBeCreatedOrWrittenEndsWithoutEvent) {
  server.Route("/file.exe", Response::Ok(PatternBytes(3000)));
  // A directory at the target path makes the second name impossible to open as a file.
  std::filesystem::create_directory(target_path());
  // The first name lies in a folder that does not exist, and the second is the directory just
  // made. Both must fail before any block is reported.
  for (const Text& name : {folder.folder() + u"missing/update.exe", target()}) {
    Download("/file.exe", name);
    EXPECT_FALSE(component.DownloadResult());
    EXPECT_EQ(events.errors, 0);
    EXPECT_TRUE(events.progress.empty());
    EXPECT_TRUE(server.WaitUntilIdle());
  }
  // The failed transfer leaves the directory in place rather than replacing it.
  EXPECT_TRUE(std::filesystem::is_directory(target_path()));
  std::filesystem::remove(target_path());

  // The process may not grow a file past 1000 bytes: writing the rest fails.
  {
    // The limit is lifted when this scope closes, so only the download runs under it and the
    // checks below do not.
    const ScopedFileSizeLimit limit(1000);
    Download("/file.exe");
  }
  EXPECT_FALSE(component.DownloadResult());
  EXPECT_EQ(events.errors, 0);
  // The first 1000 bytes stay in the file: the transfer keeps what it wrote before the write
  // failed.
  EXPECT_EQ(TargetContents(), PatternBytes(1000));
  EXPECT_TRUE(server.WaitUntilIdle());
}

// A component whose address rule is replaced, to show the transfer calls it through the
// virtual dispatch; it can also abort or fail while splitting.
class CustomSplit : public TwuWebUpdate {
 public:
  using TwuWebUpdate::TwuWebUpdate;
  // Set before a call. kAbort calls Abort() and still returns an address; kThrow leaves SplitURL
  // by exception before Host or Path is set.
  enum class Action { kNone, kAbort, kThrow } action = Action::kNone;

 protected:
  void SplitURL(const Text& URL, Text& Host, Text& Path) override {
    if (action == Action::kThrow) throw std::runtime_error("cannot split");
    if (action == Action::kAbort) Abort();
    Host = u"127.0.0.1";
    Path = u"/custom/" + URL;
  }
};

TEST_F(HttpDownload, AnOverridingSplitURLIsUsedAndItsAbortOrErrorEndsTheTransferQuietly) {
  server.Route("/custom/page", Response::Ok("from the override\n"));
  CustomSplit c(host);
  c.SetHTTPPort(server.port());
  events.Attach(c);
  // With both flags false and no file name, the reply lands in Info rather than in a file, as the
  // check on Info shows.
  TwuWebUpdateAccess::HTTPDownload(c, u"page", u"", u"", false, false, u"");
  EXPECT_TRUE(c.DownloadResult());
  EXPECT_EQ(c.Info(), TextLines{u"from the override"});

  for (const auto action : {CustomSplit::Action::kAbort, CustomSplit::Action::kThrow}) {
    c.action = action;
    events = DownloadEvents();
    events.Attach(c);
    TwuWebUpdateAccess::HTTPDownload(c, u"page", u"", u"", false, false, u"");
    EXPECT_FALSE(c.DownloadResult());
    EXPECT_EQ(events.errors, 0);
    EXPECT_TRUE(events.progress.empty());
    // Info still holds the first call's lines, so neither ending touches it.
    EXPECT_EQ(c.Info(), TextLines{u"from the override"});
    EXPECT_TRUE(server.WaitUntilIdle());
  }
  EXPECT_EQ(server.request_count(), 2u);  // the aborted one was sent, the failed one not
}

TEST_F(HttpDownload, ErrorsFromMessageProcessingOrTheErrorHandlerAreNotPassedOn) {
  server.Route("/page", Response::Ok(PatternBytes(3000)));
  TwuWebUpdateAccess::Info(component) = {u"old"};
  // Throwing from message processing ends the transfer after the first block. The exception must
  // stay inside the component, and no error event fires.
  host->on_process_messages = [] { throw std::runtime_error("message handler failed"); };
  ReadPage("/page");
  EXPECT_FALSE(component.DownloadResult());
  // One progress event: the first block's event comes before the message round that throws.
  EXPECT_EQ(events.progress.size(), 1u);
  EXPECT_EQ(events.errors, 0);
  EXPECT_EQ(component.Info(), TextLines{u"old"});
  EXPECT_TRUE(server.WaitUntilIdle());

  // Message processing is restored, and now the error handler itself throws.
  host->on_process_messages = nullptr;
  int error_events = 0;
  component.SetOnDownloadError([&](TwuWebUpdate&) {
    ++error_events;
    throw std::runtime_error("error handler failed");
  });
  // In file mode a missing Content-Length fails with an error event, so the throwing handler is
  // reached.
  server.Route("/no-length", Response::Ok("abc").WithoutContentLength());
  Download("/no-length");
  EXPECT_FALSE(component.DownloadResult());
  // The handler ran exactly once, and its exception did not leave Download.
  EXPECT_EQ(error_events, 1);
}

TEST_F(HttpDownload, AnErrorPageOrARedirectionIsTakenAsTheContent) {
  // Status codes are not checked. The 404 body becomes the page and the 302 body becomes the file.
  server.Route("/gone", Response::Status("HTTP/1.0 404 Not Found", "<h1>Not here</h1>\r\n"));
  server.Route("/moved",
               Response::Status("HTTP/1.0 302 Found", "see elsewhere").Header("Location: /elsewhere"));
  ReadPage("/gone");
  EXPECT_TRUE(component.DownloadResult());
  EXPECT_EQ(component.Info(), TextLines{u"<h1>Not here</h1>"});
  Download("/moved");
  EXPECT_TRUE(component.DownloadResult());
  EXPECT_EQ(TargetContents(), "see elsewhere");
  // Two requests in all, so the 302 was not followed to its Location.
  EXPECT_EQ(server.request_count(), 2u);
}

TEST_F(HttpDownload, PageTextIsDecodedWholeSoACharacterMaySpanTwoBlocks) {
  struct Case {
    std::string body;
    TextLines lines;
  };
  // First case: 1024 'a' bytes and then a two-byte UTF-8 character, so a 1025-byte block ends in
  // its middle. Second case: bytes that are not valid UTF-8 still decode, one character per byte,
  // as the expected text shows. Third case: the text ends at the NUL byte, so "C" and "D" are
  // lost.
  const Case cases[] = {
      {std::string(1024, 'a') + "\xC3\xA9\r\nnext", {Text(1024, u'a') + u"\u00E9", u"next"}},
      {"caf\xE9\r\n\x80 5", {u"caf\u00E9", u"\u20AC 5"}},
      {std::string("A\r\nB\0C\r\nD", 9), {u"A", u"B"}},
  };
  for (const Case& c : cases) {
    server.Route("/page", Response::Ok(c.body));
    ReadPage("/page");
    EXPECT_TRUE(component.DownloadResult());
    EXPECT_EQ(component.Info(), c.lines);
  }
}

TEST_F(HttpDownload, APageLargerThan16MiBFailsLikeAnUnreachableServer) {
  constexpr std::uint64_t kLimit = 16 * 1024 * 1024;
  // Exactly kLimit bytes with a newline at every 64th byte: 16777216 / 64 = 262144 lines of 63
  // 'x', read successfully.
  server.Route("/at-limit", Response::Generated(kLimit, [](std::uint64_t offset, char* out, std::size_t n) {
                 for (std::size_t i = 0; i < n; ++i) out[i] = (offset + i) % 64 == 63 ? '\n' : 'x';
                 return n;
               }));
  // One byte past the limit without Content-Length, and a body that never ends; both must stop at
  // the limit with an error event.
  server.Route("/past-limit", Response::Pattern(kLimit + 1).WithoutContentLength());
  server.Route("/endless", Response::Pattern(std::nullopt));

  ReadPage("/at-limit");
  EXPECT_TRUE(component.DownloadResult());
  ASSERT_EQ(component.Info().size(), kLimit / 64);
  EXPECT_EQ(component.Info().back(), Text(63, u'x'));

  for (const char* path : {"/past-limit", "/endless"}) {
    SCOPED_TRACE(path);
    events = DownloadEvents();
    events.Attach(component);
    ReadPage(path);
    EXPECT_FALSE(component.DownloadResult());
    EXPECT_EQ(events.errors, 1);
    // Info keeps the lines from /at-limit: a failed page read leaves it unchanged.
    EXPECT_EQ(component.Info().size(), kLimit / 64);
    EXPECT_TRUE(server.WaitUntilIdle());
  }

  // A file is not held in memory and has no such limit.
  server.Route("/big.exe", Response::Pattern(kLimit + 4096));
  // The file goes to disk, so 4096 bytes past the page limit still succeed.
  Download("/big.exe");
  EXPECT_TRUE(component.DownloadResult());
  EXPECT_TRUE(TargetContents() == PatternBytes(kLimit + 4096));  // (not printed when it differs)
}

TEST_F(HttpDownload, AServerThatFallsSilentEndsTheTransferLikeADroppedConnection) {
  // A connect limit of 10 s and a stall limit of 300 ms, so only the stall limit can end these
  // transfers inside the 8 s bound below.
  const ScopedHttpLimits limits(10s, 300ms);
  const std::string body = PatternBytes(3000);
  // /silent-body falls silent after 1000 body bytes. /silent-head falls silent after a head with
  // no closing blank line. /silent-page falls silent after the 12 bytes of "first line\r\n".
  server.Route("/silent-body", Response::Ok(body).StallAfter(1000));
  server.Route("/silent-head", Response::Raw("HTTP/1.0 200 OK\r\nContent-Length: 3000\r\n").StallAfter(0));
  server.Route("/silent-page", Response::Ok("first line\r\nsecond").StallAfter(12));

  struct Case {
    const char* path;
    bool to_file;
    bool result;
    std::optional<std::string> file;
    TextLines info;
  };
  // A stalled file fails with an error event and keeps the bytes received so far. A stalled page
  // succeeds, like a body that ends early, with the lines received.
  const Case cases[] = {
      {"/silent-body", true, false, body.substr(0, 1000), {}},
      {"/silent-head", true, false, std::nullopt, {}},
      {"/silent-page", false, true, std::nullopt, {u"first line"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::filesystem::remove(target_path());
    events = DownloadEvents();
    events.Attach(component);
    const auto start = std::chrono::steady_clock::now();
    if (c.to_file) {
      Download(c.path);
    } else {
      ReadPage(c.path);
    }
    // Under 8 s shows that the 300 ms stall limit ended the transfer, not the 10 s limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
    EXPECT_EQ(component.DownloadResult(), c.result);
    EXPECT_EQ(events.errors, c.result ? 0 : 1);
    // The file is removed before each case, so a page read must leave no file.
    EXPECT_EQ(TargetContents(), c.file);
    if (!c.to_file) {
      EXPECT_EQ(component.Info(), c.info);
    }
    EXPECT_TRUE(server.WaitUntilIdle());
  }
}

TEST_F(HttpDownload, ASlowButSteadyBodyIsNotAStall) {
  const ScopedHttpLimits limits(10s, 1s);
  // The body arrives with 100 ms pauses. Each pause stays below the 1 s stall limit, even though
  // the whole transfer lasts longer than that limit.
  server.Route("/slow", Response::Ok("0123456789abcdef").Drip(100ms));
  const auto start = std::chrono::steady_clock::now();
  Download("/slow");
  EXPECT_GT(std::chrono::steady_clock::now() - start, 1s);  // longer in all than the stall limit
  EXPECT_TRUE(component.DownloadResult());
  EXPECT_EQ(TargetContents(), "0123456789abcdef");
}

}  // namespace
}  // namespace wu::testing
