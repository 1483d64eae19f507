// wu-check through its real binary, against the loopback test server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/check_rig.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/test_http_server.h"
#include "tests/tools/spawned_process.h"

namespace wu::testing {
namespace {

ProcessResult WuCheck(const std::vector<std::string>& args, bool stderr_on_terminal = false) {
  return RunProcess(WU_CHECK_PATH, args, stderr_on_terminal);
}

std::string PageReadLine(const std::string& page) {
  return "OnDownload total=" + std::to_string(page.size()) + " downloaded=" + std::to_string(page.size());
}

// The summary after a page with the default tags, before its last lines.
std::vector<std::string> DefaultSummary() {
  return {"ProductName=Sample Viewer",
          "ProductVersion=2.0",
          "UpdateURL=http://127.0.0.1/update.run",
          "ClientFileName=update.run",
          "RunParameters=",
          "Author=",
          "EMail=",
          "RedirectionURL="};
}

std::vector<std::string> Join(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

class WuCheckTest : public ::testing::Test {
 protected:
  WuCheckTest() {
    page_ = MakePage(PageTags{});
    server_.Route("/page.html", Response::Ok(page_));
    server_.Route("/update.run", Response::Ok(PatternBytes(3000)));
  }
  std::vector<std::string> Args(std::vector<std::string> extra) const {
    return Join({"--port", std::to_string(server_.port()), "--target-folder", dir_.path().string()},
                Join(extra, {"http://127.0.0.1/page.html"}));
  }

  TestHttpServer server_;
  ScopedTempDir dir_;
  std::string page_;
};

TEST_F(WuCheckTest, PrintsEveryEventThenTheSummaryOfAPage) {
  const ProcessResult run = WuCheck(Args({}));
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(Lines(run.out), Join({"OnBeforeGetInfo", PageReadLine(page_), "OnAfterGetInfo",
                                  "OnUpdateAvailable actual=1.0 new=2.0",
                                  "OnBeforeShowInfo showinfo=true checkforupdate=true"},
                                 Join(DefaultSummary(), {"result=false"})));
  EXPECT_EQ(run.err, "");                  // standard error is no terminal: no progress bar
  EXPECT_EQ(server_.request_count(), 1u);  // nothing downloaded without --download
}

TEST_F(WuCheckTest, DownloadsWithDownloadAndReportsTheSignature) {
  const ProcessResult run = WuCheck(Args({"--download"}));
  const std::string file = dir_.path().string() + "/update.run";
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(
      Lines(run.out),
      Join({"OnBeforeGetInfo", PageReadLine(page_), "OnAfterGetInfo", "OnUpdateAvailable actual=1.0 new=2.0",
            "OnBeforeShowInfo showinfo=true checkforupdate=true", "OnGetClientFileName file=" + file,
            "OnBeforeDownload file=" + file, "OnDownload total=3000 downloaded=1025",
            "OnDownload total=3000 downloaded=2050", "OnDownload total=3000 downloaded=3000",
            "OnAfterDownload file=" + file},
           Join(DefaultSummary(), {"Signature=invalid: no trusted key", "result=true"})));
  EXPECT_EQ(ReadFileBytes(file), PatternBytes(3000));
}

TEST_F(WuCheckTest, PrintsControlCharactersFromThePageEscaped) {
  const std::string page =
      "<META NAME=\"wuProduct\" CONTENT=\"Evil\x1b]0;owned\x07 Name\">\n"
      "<META NAME=\"wuVersion\" CONTENT=\"2.0\r\">\n"
      "<META NAME=\"wuAuthor\" CONTENT=\"back\\slash\ttab\x7f\">\n";
  server_.Route("/page.html", Response::Ok(page));
  const ProcessResult run = WuCheck(Args({"--quiet"}));
  EXPECT_EQ(run.exit_status, 0);
  // The page has lone CRs inside the version line: the transfer ends the line there.
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "ProductName=Evil\\x1B]0;owned\\x07 Name");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Author=back\\\\slash\\ttab\\x7F"), lines.end());
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.out.find('\x07'), std::string::npos);
}

TEST(WuCheckExitStatus, TellsWhatHappened) {
  const struct {
    const char* name;
    const char* page_version;
    std::vector<std::string> options;
    bool serve_page;
    bool cut_file;
    int status;
    bool signature_line;  // only for a file that arrived in full
  } cases[] = {
      {"newer version published", "2.0", {}, true, false, 0, false},
      {"newer version downloaded in full", "2.0", {"--download"}, true, false, 0, true},
      {"no newer version", "1.0", {"--download"}, true, false, 1, false},
      {"not newer under the number format",
       "1.5",
       {"--installed-version", "1.50", "--format", "number"},
       true,
       false,
       1,
       false},
      {"page cannot be read", "2.0", {}, false, false, 2, false},
      {"file did not arrive in full", "2.0", {"--download"}, true, true, 2, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TestHttpServer server;
    ScopedTempDir dir;
    PageTags tags;
    tags.version = row.page_version;
    if (row.serve_page) server.Route("/page.html", Response::Ok(MakePage(tags)));
    Response file = Response::Ok(PatternBytes(3000));
    if (row.cut_file) file.CloseAfter(100);
    server.Route("/update.run", file);
    const ProcessResult run = WuCheck(Join(
        Join({"--quiet", "--port", std::to_string(server.port()), "--target-folder", dir.path().string()},
             row.options),
        {"http://127.0.0.1/page.html"}));
    EXPECT_EQ(run.exit_status, row.status);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), row.signature_line ? 10u : 9u) << run.out;
    EXPECT_EQ(lines.back(), row.status == 0 && !row.options.empty() ? "result=true" : "result=false");
    EXPECT_EQ(lines[8].starts_with("Signature="), row.signature_line);
  }
}

TEST(WuCheckUsage, AUsageErrorIsOneLineNamingTheProblemAndStatus64) {
  ScopedTempDir dir;
  const std::string empty_pub = (dir.path() / "empty.pub").string();
  std::ofstream(empty_pub) << "untrusted comment: nothing follows\n";
  const struct {
    std::vector<std::string> args;
    std::string problem;
  } cases[] = {
      {{}, "missing URL"},
      {{"http://a/", "http://b/"}, "more than one URL"},
      {{"--bogus", "http://a/"}, "unknown option --bogus"},
      {{"--password", "secret", "http://a/"}, "unknown option --password"},
      {{"--port", "http", "http://a/"}, "--port"},
      {{"--port", "65536", "http://a/"}, "--port"},
      {{"--port=0", "http://a/"}, "--port"},
      {{"--format", "semver", "http://a/"}, "--format"},
      {{"--download=yes", "http://a/"}, "--download: takes no value"},
      {{"http://a/", "--user"}, "--user: needs a value"},
      {{"--password-file", (dir.path() / "missing").string(), "http://a/"}, "--password-file"},
      {{"--trusted-key-file", empty_pub, "http://a/"}, "holds no public key"},
      {{"--bad\noption", "http://a/"}, "unknown option --bad\\noption"},
  };
  for (const auto& row : cases) {
    const ProcessResult run = WuCheck(row.args);
    SCOPED_TRACE(run.err);
    EXPECT_EQ(run.exit_status, 64);
    EXPECT_EQ(run.out, "");
    ASSERT_EQ(Lines(run.err).size(), 1u);
    EXPECT_EQ(run.err.rfind("wu-check: ", 0), 0u);
    EXPECT_NE(run.err.find(row.problem), std::string::npos);
  }
}

TEST(WuCheckUsage, HelpListsTheOptions) {
  const ProcessResult run = WuCheck({"--help"});
  EXPECT_EQ(run.exit_status, 0);
  for (const char* option :
       {"--installed-version", "--format", "--port", "--user", "--password-file", "--target-folder",
        "--overwrite", "--download", "--run", "--trusted-key ", "--trusted-key-file", "--quiet", "--help"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
}

TEST_F(WuCheckTest, DrawsAProgressBarOnlyWhenStandardErrorIsATerminal) {
  const ProcessResult run = WuCheck(Args({"--download", "--quiet"}), /*stderr_on_terminal=*/true);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.err.find("[##############################] 100% 3000/3000 bytes"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.out.find("bytes"), std::string::npos);
}

}  // namespace
}  // namespace wu::testing
