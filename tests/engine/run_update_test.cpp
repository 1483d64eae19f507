/*
 * Drives RunUpdate on a component whose downloaded file is a recording script, with its minisign
 * signature served by a loopback server, and checks that the file starts only after the signature
 * check passes. DownloadedUpdate builds each scene: it copies the script with mode 0600, points
 * the component at the server's port and a trusted publisher key, and counts OnCannotExecute
 * callbacks. A test then changes one thing before calling RunUpdate. Results are read from the
 * host's terminate count, the server's recorded requests, the file's mode bits and the .args file
 * the script writes when run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/minisign_fixtures.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/test_http_server.h"
#include "tests/support/wu_access.h"
#include "update_engine/model/wu_web_update.h"
#include "update_engine/text/utf.h"

namespace wu {
namespace {

namespace fs = std::filesystem;
using testing::FixtureKey;
using testing::FixturePath;
using testing::Joined;
using testing::Lines;
using testing::ReadFileBytes;
using testing::Response;
using testing::ScopedTempDir;
using testing::TestHttpServer;

// A component whose check has just downloaded the recording test update into a folder of its own.
struct DownloadedUpdate {
  ScopedTempDir dir;
  TestHttpServer server;
  std::shared_ptr<TwuHeadlessHost> host = std::make_shared<TwuHeadlessHost>();
  // Initialized after host, which it receives, so the order of these members matters.
  TwuWebUpdate component{host};
  // Declared after dir, so dir already exists when this path is built from it.
  fs::path file = dir.path() / "update.sh";
  int cannot_execute = 0;

  DownloadedUpdate() {
    // The copy is left owner-only and not executable. The tests expect RunUpdate to raise it to
    // 0700 only when the check passes.
    fs::copy_file(FixturePath("minisign/update.sh"), file);
    ::chmod(file.c_str(), 0600);
    component.SetHTTPPort(server.port());
    component.SetTrustedKeys({FixtureKey("publisher")});
    component.SetOnCannotExecute([this](TwuWebUpdate&) { ++cannot_execute; });
    TwuWebUpdateAccess::FileName(component) = FromUtf8(file.string());
    // The signature is fetched by appending .minisig to this URL's path on the same server, the
    // only route set up here.
    TwuWebUpdateAccess::UpdateURL(component) = TestHttpServer::url("/files/update.sh");
    server.Route("/files/update.sh.minisig",
                 Response::Ok(ReadFileBytes(FixturePath("minisign/update.sh.minisig"))));
  }

  bool Ran() const { return fs::exists(file.string() + ".args"); }
};

TEST(RunUpdate, StartsAFileSignedByATrustedPublisherWithItsParametersLiterally) {
  DownloadedUpdate update;
  update.component.SetOptions({uoRunUpdate, uoTerminate});
  // Shell syntax must arrive as plain words: double quotes group, 'it''s' joins into its, and $( )
  // and backquotes are passed through, not run.
  TwuWebUpdateAccess::RunParameters(update.component) = u"/S \"two words\" ; $(touch pwned) `id` 'it''s'";
  TwuWebUpdateAccess::RunUpdate(update.component);

  EXPECT_EQ(update.cannot_execute, 0);
  // With uoTerminate, a started update asks the host to end exactly once.
  EXPECT_EQ(update.host->TerminateRequests(), 1);
  EXPECT_EQ(testing::RecordedArguments(update.file),
            (std::vector<std::string>{"/S", "two words", ";", "$(touch", "pwned)", "`id`", "its"}));
  struct stat info {};
  ASSERT_EQ(::stat(update.file.c_str(), &info), 0);
  // Only the owner's bits are set: 0600 became 0700, with no group or other access.
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  // The signature came from beside the update file, through the same host and port.
  const auto requests = update.server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/files/update.sh.minisig");
}

TEST(RunUpdate, NeverStartsAFileThatFailsTheCheck) {
  const std::string signature = ReadFileBytes(FixturePath("minisign/update.sh.minisig"));
  std::vector<std::string> lines = Lines(signature);
  // Line index 2 of a minisign file is the trusted comment. Changing it leaves the file signature
  // intact but breaks the global signature over that comment.
  lines[2] = "trusted comment: test update 9.9";
  const std::string changed_comment = Joined(lines);

  const struct {
    const char* name;
    std::function<void(DownloadedUpdate&)> arrange;
    std::string reason;  // the check's verdict; empty when the file passes it
  } cases[] = {
      {"tampered file",
       [](DownloadedUpdate& u) { testing::WriteFileBytes(u.file, ReadFileBytes(u.file) + "\n"); },
       "signature does not match the file"},
      {"untrusted key", [](DownloadedUpdate& u) { u.component.SetTrustedKeys({FixtureKey("other")}); },
       "signature made with an untrusted key (key id E48CD9BA871AFF06)"},
      {"no trusted key", [](DownloadedUpdate& u) { u.component.SetTrustedKeys({}); }, "no trusted key"},
      {"no signature published",
       [](DownloadedUpdate& u) {
         // No route exists for this name's .minisig, so the server's 404 page is fetched as the
         // signature and fails parsing.
         TwuWebUpdateAccess::UpdateURL(u.component) = TestHttpServer::url("/files/unsigned.sh");
       },
       "malformed signature file: fewer than four lines"},  // the server's error page
      {"signature cut short",
       [&](DownloadedUpdate& u) {
         // The connection closes after 100 bytes, short of the advertised length, so the fetch
         // fails outright.
         u.server.Route("/files/update.sh.minisig", Response::Ok(signature).CloseAfter(100));
       },
       "no signature file could be fetched"},
      {"signature too large",
       [&](DownloadedUpdate& u) {
         // The real signature followed by 64 KiB of newlines is refused by the fetch.
         u.server.Route("/files/update.sh.minisig", Response::Ok(signature + std::string(64 * 1024, '\n')));
       },
       "no signature file could be fetched"},
      {"trusted comment changed",
       [&](DownloadedUpdate& u) {
         u.server.Route("/files/update.sh.minisig", Response::Ok(changed_comment));
       },
       "trusted comment signature does not match"},
      {"others may change the file", [](DownloadedUpdate& u) { ::chmod(u.file.c_str(), 0666); },
       "the update file may be changed by other users"},
      {"a link at the name",
       [](DownloadedUpdate& u) {
         fs::rename(u.file, u.file.string() + ".real");
         fs::create_symlink(u.file.string() + ".real", u.file);
       },
       "the update file's name is a symbolic link"},
      {"unbalanced quote in the parameters",
       [](DownloadedUpdate& u) { TwuWebUpdateAccess::RunParameters(u.component) = u"'unbalanced"; }, ""},
  };
  // Each case runs with and without uoTerminate. OnCannotExecute fires once either way, and the
  // host is asked to end only when uoTerminate is set, even though nothing started.
  for (const auto& c : cases) {
    for (const bool terminate : {true, false}) {
      DownloadedUpdate update;
      update.component.SetOptions(terminate ? TwuUpdateOptions{uoRunUpdate, uoTerminate}
                                            : TwuUpdateOptions{uoRunUpdate});
      c.arrange(update);
      // For the unbalanced quote the file itself passes, with an empty reason; only the parameters
      // then stop the start.
      EXPECT_EQ(update.component.VerifyDownloadedFile().reason, c.reason) << c.name;
      TwuWebUpdateAccess::RunUpdate(update.component);
      EXPECT_EQ(update.cannot_execute, 1) << c.name;
      EXPECT_EQ(update.host->TerminateRequests(), terminate ? 1 : 0) << c.name;
      EXPECT_FALSE(update.Ran()) << c.name;
      struct stat info {};
      // lstat does not follow a link at the name. Links, absent files and the passing parameter
      // case skip the execute-bit check.
      if (!c.reason.empty() && ::lstat(update.file.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        EXPECT_EQ(info.st_mode & 0111, 0u) << c.name << ": made executable although it failed";
      }
    }
  }
}

TEST(RunUpdate, WithoutTrustedKeysTheSignatureIsNotFetched) {
  DownloadedUpdate update;
  update.component.SetTrustedKeys({});
  TwuWebUpdateAccess::RunUpdate(update.component);
  EXPECT_EQ(update.cannot_execute, 1);
  // With no trusted key the check fails before any request, so the server records none.
  EXPECT_EQ(update.server.request_count(), 0u);
}

}  // namespace
}  // namespace wu
