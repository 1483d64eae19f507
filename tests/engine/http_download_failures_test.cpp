// Every way a transfer can end, in both of its uses (the update file, a page read into memory),
// against the loopback server through the real HTTP layer.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/support/transfer_fixture.h"
#include "update_engine/text/page_text.h"
#include "update_engine/text/text_lines.h"

namespace wu::testing {
namespace {

constexpr std::int32_t kOldFileSize = 77;
constexpr std::uint32_t kOldDownloadedSize = 55;
const std::string kOldFile = "the file from before";
const TextLines kOldInfo = {u"old line"};

// 3000 bytes of text lines for pages, 3000 bytes of binary for files.
std::string PageBody() {
  std::string body;
  for (int i = 0; body.size() < 3000; ++i) body += "line " + std::to_string(1000 + i) + "\r\n";
  return body.substr(0, 3000);
}
const std::string kPage = PageBody();
const std::string kFile = PatternBytes(3000);

void AbortTransfer(TwuWebUpdate& c, std::int32_t, std::int32_t) { c.Abort(); }
void Throw(TwuWebUpdate&, std::int32_t, std::int32_t) { throw std::runtime_error("handler failed"); }

struct Row {
  const char* situation;
  Response response;
  bool to_file;
  bool result;
  int errors;
  // File mode: true when the file holds the first FDownloadedSize bytes of the body, false when
  // the file from before is untouched. Memory mode: true when FInfo holds the lines of the
  // first FDownloadedSize bytes, false when it keeps its former lines.
  bool written;
  std::int32_t file_size = kOldFileSize;
  std::optional<std::uint32_t> downloaded = std::nullopt;  // when it has one exact value
  TDownloadEvent on_download = nullptr;
  bool refused = false;  // nothing listens at the port
};

class TransferFailures : public TransferFixture {};

TEST_F(TransferFailures, EveryRowOfTheFailureTableInBothModes) {
  const Row rows[] = {
      {"server cannot be reached", Response::Ok(kFile), true, false, 1, false, kOldFileSize,
       kOldDownloadedSize, nullptr, true},
      {"server cannot be reached", Response::Ok(kPage), false, false, 1, false, kOldFileSize, 0, nullptr,
       true},
      {"answer is not HTTP", Response::Raw("SSH-2.0-OpenNothing\r\n\r\n"), true, false, 1, false,
       kOldFileSize, kOldDownloadedSize},
      {"answer is not HTTP", Response::Raw("SSH-2.0-OpenNothing\r\n\r\n"), false, false, 1, false,
       kOldFileSize, 0},

      {"no Content-Length", Response::Ok(kFile).WithoutContentLength(), true, false, 1, false, kOldFileSize,
       kOldDownloadedSize},
      {"no Content-Length", Response::Ok(kPage).WithoutContentLength(), false, true, 0, true, kOldFileSize,
       3000},

      {"body ends early", Response::Ok(kFile).CloseAfter(2050), true, false, 1, true, 3000, 2050},
      {"body ends early", Response::Ok(kPage).CloseAfter(2050), false, true, 0, true, 3000, 2050},
      {"read fails", Response::Ok(kFile).ResetAfter(2050), true, false, 1, true, 3000, 2050},
      {"read fails", Response::Ok(kPage).ResetAfter(2050), false, true, 0, true, 3000, 2050},

      {"body longer than Content-Length", Response::Ok(kFile).ContentLength("2000"), true, false, 1, true,
       2000},
      {"body longer than Content-Length", Response::Ok(kPage).ContentLength("2000"), false, true, 0, true,
       2000, 3000},
      {"body shorter than Content-Length", Response::Ok(kFile).ContentLength("4000"), true, false, 1, true,
       4000, 3000},
      {"body shorter than Content-Length", Response::Ok(kPage).ContentLength("4000"), false, true, 0, true,
       4000, 3000},

      {"no body byte", Response::Ok("").ContentLength("10"), true, false, 1, true, 10, 0},
      {"no body byte, Content-Length 0", Response::Ok(""), true, true, 0, true, 0, 0},
      {"no body byte", Response::Ok("").WithoutContentLength(), false, false, 1, false, kOldFileSize, 0},
      {"no body byte, Content-Length 0", Response::Ok(""), false, false, 1, false, 0, 0},

      {"abort request", Response::Ok(kFile), true, false, 0, true, 3000, std::nullopt, AbortTransfer},
      {"abort request", Response::Ok(kPage), false, false, 0, false, 3000, std::nullopt, AbortTransfer},

      {"Content-Length does not convert", Response::Ok(kFile).ContentLength("abc"), true, false, 0, false,
       kOldFileSize, kOldDownloadedSize},
      {"Content-Length does not convert", Response::Ok(kFile).ContentLength("12abc"), true, false, 0, false,
       kOldFileSize, kOldDownloadedSize},
      {"Content-Length of 2 GiB", Response::Ok(kFile).ContentLength("2147483648"), true, false, 0, false,
       kOldFileSize, kOldDownloadedSize},
      {"Content-Length of 2 GiB", Response::Ok(kFile).ContentLength("$80000000"), true, false, 0, false,
       kOldFileSize, kOldDownloadedSize},
      {"Content-Length does not convert", Response::Ok(kPage).ContentLength("-"), false, false, 0, false,
       kOldFileSize, kOldDownloadedSize},
      {"Content-Length of 2 GiB", Response::Ok(kPage).ContentLength("99999999999999999999"), false, false, 0,
       false, kOldFileSize, kOldDownloadedSize},

      {"error escapes OnDownload", Response::Ok(kFile), true, false, 0, true, 3000, std::nullopt, Throw},
      {"error escapes OnDownload", Response::Ok(kPage), false, false, 0, false, 3000, std::nullopt, Throw},
  };

  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.situation) + (row.to_file ? " (file)" : " (memory)"));
    server.Route("/x", row.response);
    WriteFileBytes(target_path(), kOldFile);
    TwuWebUpdate& c = component;
    TwuWebUpdateAccess::Info(c) = kOldInfo;
    TwuWebUpdateAccess::FileSize(c) = kOldFileSize;
    TwuWebUpdateAccess::DownloadedSize(c) = kOldDownloadedSize;
    TwuWebUpdateAccess::DownloadResult(c) = !row.result;
    c.SetHTTPPort(row.refused ? RefusedPort() : server.port());
    events = DownloadEvents();
    events.on_download = row.on_download;
    events.Attach(c);
    host->process_messages = 0;

    if (row.to_file) {
      Download("/x");
    } else {
      ReadPage("/x");
    }

    EXPECT_EQ(c.DownloadResult(), row.result);
    EXPECT_EQ(events.errors, row.errors);
    EXPECT_EQ(c.FileSize(), row.file_size);
    if (row.downloaded) {
      EXPECT_EQ(c.DownloadedSize(), *row.downloaded);
    }
    const std::uint32_t downloaded = c.DownloadedSize();
    const std::string& body = row.response.body;
    if (row.to_file) {
      EXPECT_EQ(TargetContents(), row.written ? body.substr(0, downloaded) : kOldFile);
    } else {
      EXPECT_EQ(c.Info(), row.written ? SplitLines(DecodePageText(body.substr(0, downloaded))) : kOldInfo);
    }

    // One progress event and one round of message processing per block of at most 1025 bytes,
    // reporting the Content-Length (or the former value) and the running count.
    std::int32_t previous = 0;
    for (const Progress& p : events.progress) {
      EXPECT_EQ(p.total, row.file_size);
      EXPECT_GT(p.downloaded, previous);
      EXPECT_LE(p.downloaded - previous, 1025);
      previous = p.downloaded;
    }
    if (row.on_download == nullptr) {
      if (!events.progress.empty()) {
        EXPECT_EQ(previous, static_cast<std::int32_t>(downloaded));
      }
      EXPECT_EQ(host->process_messages, static_cast<int>(events.progress.size()));
    } else {
      // The action in the first OnDownload ends the transfer before the next block.
      EXPECT_EQ(events.progress.size(), 1u);
    }
    EXPECT_TRUE(server.WaitUntilIdle()) << "a connection was left open";
  }
}

}  // namespace
}  // namespace wu::testing
