// wu-check through its real binary, against the loopback test server.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/check_rig.h"
#include "tests/support/fixtures.h"
#include "tests/support/minisign_fixtures.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/test_http_server.h"
#include "tests/tools/spawned_process.h"
#include "update_engine/text/utf.h"

namespace wu::testing {
namespace {

// Every test runs the built binary named by WU_CHECK_PATH, so only its exit status, standard
// output and standard error are checked.
ProcessResult WuCheck(const std::vector<std::string>& args, bool stderr_on_terminal = false) {
  return RunProcess(WU_CHECK_PATH, args, stderr_on_terminal);
}

// Options pointing wu-check at the page of Server, storing into Dir, then Options and the URL.
std::vector<std::string> CheckArgs(const TestHttpServer& server, const ScopedTempDir& dir,
                                   const std::vector<std::string>& options) {
  // The server's port and the temporary folder come first, the caller's options next and the URL
  // last. The URL carries no port, so it reaches the test server only through --port.
  return Join(
      Join({"--port", std::to_string(server.port()), "--target-folder", dir.path().string()}, options),
      {"http://127.0.0.1/page.html"});
}

std::string PageReadLine(const std::string& page) {
  // The page is expected as a single OnDownload line with total and downloaded both equal to its
  // byte length; a 500-byte page gives "OnDownload total=500 downloaded=500".
  return "OnDownload total=" + std::to_string(page.size()) + " downloaded=" + std::to_string(page.size());
}

// The summary after a page with the default tags, before its last lines.
std::vector<std::string> DefaultSummary() {
  // These values follow from MakePage with default PageTags; the tests append the Signature and
  // result lines after them.
  return {"ProductName=Sample Viewer",
          "ProductVersion=2.0",
          "UpdateURL=http://127.0.0.1/update.run",
          "ClientFileName=update.run",
          "RunParameters=",
          "Author=",
          "EMail=",
          "RedirectionURL="};
}

// Each test gets its own server, with a default page and a 3000-byte file at /update.run, and a
// fresh target folder; a test may route /page.html again before running.
class WuCheckTest : public ::testing::Test {
 protected:
  WuCheckTest() {
    // Kept because the expected OnDownload line of the page depends on its size.
    page_ = MakePage(PageTags{});
    server_.Route("/page.html", Response::Ok(page_));
    server_.Route("/update.run", Response::Ok(PatternBytes(3000)));
  }
  std::vector<std::string> Args(std::vector<std::string> extra) const {
    return CheckArgs(server_, dir_, extra);
  }

  TestHttpServer server_;
  ScopedTempDir dir_;
  std::string page_;
};

// Without --download the run stops at OnUpdateAvailable and prints result=false, yet exits with 0
// because a newer version is published.
TEST_F(WuCheckTest, PrintsEveryEventThenTheSummaryOfAPage) {
  const ProcessResult run = WuCheck(Args({}));
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(Lines(run.out), Join({"OnBeforeGetInfo", PageReadLine(page_), "OnAfterGetInfo",
                                  "OnUpdateAvailable actual=1.0 new=2.0"},
                                 Join(DefaultSummary(), {"result=false"})));
  EXPECT_EQ(run.err, "");                  // standard error is no terminal: no progress bar
  EXPECT_EQ(server_.request_count(), 1u);  // nothing downloaded without --download
}

TEST_F(WuCheckTest, DownloadsWithDownloadAndReportsTheSignature) {
  const ProcessResult run = WuCheck(Args({"--download"}));
  const std::string file = dir_.path().string() + "/update.run";
  EXPECT_EQ(run.exit_status, 0);
  // The progress lines step by 1025 bytes, so the last block carries 3000 - 2050 = 950. Without
  // trusted keys the signature is reported invalid, yet the result is true and the status is 0.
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

// Each row gets its own server and folder. The update file is a fixture script served with its
// .minisig, and trust comes only from the row's options. The appearance of update.run.args is
// taken as proof that the script was started.
TEST(WuCheckSignature, ChecksTheDownloadedFileAndStartsItOnlyWithRun) {
  const std::string script = ReadFileBytes(FixturePath("minisign/update.sh"));
  const std::string publisher_pub = FixturePath("minisign/publisher.pub").string();
  const std::string other_key = ToUtf8(FixtureKey("other"));
  const struct {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> after_download;
    std::string signature;
    int status;
    bool started;
  } cases[] = {
      {"trusted publisher", {"--trusted-key-file", publisher_pub}, {}, "Signature=valid", 0, false},
      {"trusted publisher among others",
       {"--trusted-key", other_key, "--trusted-key-file", publisher_pub},
       {},
       "Signature=valid",
       0,
       false},
      {"untrusted publisher",
       {"--trusted-key", other_key},
       {},
       "Signature=invalid: signature made with an untrusted key",
       0,
       false},
      {"run, trusted",
       {"--run", "--trusted-key-file", publisher_pub},
       {"Terminate"},
       "Signature=valid",
       0,
       true},
      {"run, untrusted",
       {"--run", "--trusted-key", other_key},
       {"OnCannotExecute", "Terminate"},
       "Signature=invalid: signature made with an untrusted key",
       2,
       false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TestHttpServer server;
    ScopedTempDir dir;
    PageTags tags;
    // The expected .args holds "one", "two words" and "$(three)", each ended by a NUL: 4 + 10 + 9
    // = 23 bytes. The quoted pair stays one argument, and $(three) arrives literally, not
    // expanded.
    tags.run_parameters = "one 'two words' $(three)";
    server.Route("/page.html", Response::Ok(MakePage(tags)));
    server.Route("/update.run", Response::Ok(script));
    server.Route("/update.run.minisig",
                 Response::Ok(ReadFileBytes(FixturePath("minisign/update.sh.minisig"))));
    const std::string file = (dir.path() / "update.run").string();

    const ProcessResult run = WuCheck(CheckArgs(server, dir, Join({"--download"}, row.options)));
    EXPECT_EQ(run.exit_status, row.status);
    const std::vector<std::string> lines = Lines(run.out);
    // Only the run rows expect events after OnAfterDownload; rows with an empty list check nothing
    // there. The untrusted run exits with 2 after OnCannotExecute even though the summary still
    // ends with result=true.
    const auto after = std::find(lines.begin(), lines.end(), "OnAfterDownload file=" + file);
    ASSERT_NE(after, lines.end()) << run.out;
    EXPECT_EQ(std::vector<std::string>(after + 1, after + 1 + static_cast<long>(row.after_download.size())),
              row.after_download);
    ASSERT_GE(lines.size(), 2u);
    // Only a prefix of the second-to-last line is compared, so the signature line may carry more
    // text after the expected words.
    EXPECT_EQ(lines[lines.size() - 2].substr(0, row.signature.size()), row.signature);
    EXPECT_EQ(lines.back(), "result=true");
    if (row.started) {
      // Waited for rather than checked once, since nothing shown orders the started script's write
      // before wu-check's exit.
      ASSERT_TRUE(AwaitFile(file + ".args"));
      EXPECT_EQ(ReadFileBytes(std::filesystem::path(file + ".args")),
                std::string("one\0two words\0$(three)\0", 23));
    } else {
      EXPECT_FALSE(std::filesystem::exists(file + ".args"));
    }
  }
}

// Answering the 401 with credentials makes exactly two requests. The second must carry "vendor:"
// plus only the first line of the file, "s3cret pass" with its space, and the password must appear
// in neither output stream.
TEST_F(WuCheckTest, TakesThePasswordFromTheFirstLineOfThePasswordFileAndNeverPrintsIt) {
  // A challenge makes the client offer its credentials on a second request.
  server_.Route("/page.html", Response::Status("HTTP/1.0 401 Unauthorized", page_)
                                  .Header("WWW-Authenticate: Basic realm=\"updates\""));
  const std::string password_file = (dir_.path() / "password").string();
  WriteFileBytes(password_file, "s3cret pass\nsecond line\n");
  const ProcessResult run = WuCheck(Args({"--user", "vendor", "--password-file", password_file}));
  EXPECT_EQ(run.exit_status, 0);
  const std::vector<RecordedRequest> requests = server_.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[1].head.find("Authorization: Basic " + Base64("vendor:s3cret pass") + "\r\n"),
            std::string::npos)
      << requests[1].head;
  EXPECT_EQ(run.out.find("s3cret"), std::string::npos);
  EXPECT_EQ(run.err.find("s3cret"), std::string::npos);
}

// Each row first writes "old" into the target. Without --overwrite, OnDownloadError follows, the
// status is 2 and "old" remains; with it, the download replaces the file with the 3000 bytes.
TEST_F(WuCheckTest, ReplacesAnExistingFileOnlyWithOverwrite) {
  const std::string file = dir_.path().string() + "/update.run";
  const struct {
    std::vector<std::string> options;
    std::vector<std::string> next_events;
    int status;
    std::string content;
  } cases[] = {
      {{"--download"}, {"OnClientFileExists file=" + file + " overwrite=false", "OnDownloadError"}, 2, "old"},
      {{"--download", "--overwrite"},
       {"OnClientFileExists file=" + file + " overwrite=true", "OnBeforeDownload file=" + file},
       0,
       PatternBytes(3000)},
  };
  for (const auto& row : cases) {
    WriteFileBytes(file, "old");
    const ProcessResult run = WuCheck(Args(row.options));
    EXPECT_EQ(run.exit_status, row.status);
    const std::vector<std::string> lines = Lines(run.out);
    const auto named = std::find(lines.begin(), lines.end(), "OnGetClientFileName file=" + file);
    // A distance of 3 means the named line plus the two events compared next.
    ASSERT_GE(std::distance(named, lines.end()), 3) << run.out;
    EXPECT_EQ(std::vector<std::string>(named + 1, named + 3), row.next_events);
    EXPECT_EQ(ReadFileBytes(file), row.content);
  }
}

TEST_F(WuCheckTest, PrintsControlCharactersFromThePageEscaped) {
  // ESC and BEL sit in the product name; backslash, tab and DEL sit in the author. With --quiet
  // only the summary is printed, so ProductName is the first line.
  const std::string page =
      "<META NAME=\"wuProduct\" CONTENT=\"Evil\x1b]0;owned\x07 Name\">\n"
      "<META NAME=\"wuVersion\" CONTENT=\"2.0\">\n"
      "<META NAME=\"wuAuthor\" CONTENT=\"back\\slash\ttab\x7f\">\n";
  server_.Route("/page.html", Response::Ok(page));
  const ProcessResult run = WuCheck(Args({"--quiet"}));
  EXPECT_EQ(run.exit_status, 0);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_FALSE(lines.empty());
  // ESC is written as \x1B and BEL as \x07.
  EXPECT_EQ(lines.front(), "ProductName=Evil\\x1B]0;owned\\x07 Name");
  // The backslash is doubled, tab becomes \t and DEL becomes \x7F.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Author=back\\\\slash\\ttab\\x7F"), lines.end());
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.out.find('\x07'), std::string::npos);
}

// Rows check the exit statuses of the help text: 0 newer, 1 none newer, 2 failed. Under --quiet,
// output is the eight summary lines plus result, and a Signature line only for a complete
// download, hence 10 or 9 lines. Under the number format, "1.5" is expected not to be newer than
// "1.50".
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
    // The "page cannot be read" row leaves /page.html unrouted.
    if (row.serve_page) server.Route("/page.html", Response::Ok(MakePage(tags)));
    Response file = Response::Ok(PatternBytes(3000));
    // The cut row's connection closes after 100 of the 3000 bytes, so the download is incomplete:
    // status 2 and no Signature line.
    if (row.cut_file) file.CloseAfter(100);
    server.Route("/update.run", file);
    const ProcessResult run = WuCheck(CheckArgs(server, dir, Join({"--quiet"}, row.options)));
    EXPECT_EQ(run.exit_status, row.status);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), row.signature_line ? 10u : 9u) << run.out;
    // result=true is expected only with status 0 and options given, which in this table is only
    // the --download row.
    EXPECT_EQ(lines.back(), row.status == 0 && !row.options.empty() ? "result=true" : "result=false");
    // Index 8 is the line after the eight summary lines.
    EXPECT_EQ(lines[8].starts_with("Signature="), row.signature_line);
  }
}

// Each case must give status 64, empty standard output and one standard error line starting
// "wu-check: " that names the problem. --password is no option at all, so a password comes only
// from a file. The newline inside "--bad\noption" must come out as \n to keep one line.
TEST(WuCheckUsage, AUsageErrorIsOneLineNamingTheProblemAndStatus64) {
  ScopedTempDir dir;
  const std::string empty_pub = (dir.path() / "empty.pub").string();
  // The file holds only its comment line, so no key line is found.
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

// With a pseudo-terminal as standard error, the bar at 3000/3000 has all 30 cells filled. With
// --quiet, standard output must hold no progress text.
TEST_F(WuCheckTest, DrawsAProgressBarOnlyWhenStandardErrorIsATerminal) {
  const ProcessResult run = WuCheck(Args({"--download", "--quiet"}), /*stderr_on_terminal=*/true);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.err.find("[##############################] 100% 3000/3000 bytes"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.out.find("bytes"), std::string::npos);
}

}  // namespace
}  // namespace wu::testing
