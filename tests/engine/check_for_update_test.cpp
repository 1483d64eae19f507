// The whole check against a loopback server: every event with its arguments, in order, for each
// way a check can end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/check_rig.h"
#include "tests/support/fixtures.h"
#include "tests/support/minisign_fixtures.h"
#include "tests/support/wu_access.h"
#include "update_engine/text/utf.h"

namespace wu {
namespace {

using testing::CheckRig;
using testing::FixturePath;
using testing::Join;
using testing::PageTags;
using testing::ReadFileBytes;
using testing::Response;
using testing::Tagged;

// The events of reading the information page; "$PAGE", like "$FILE" and "$BLOCKS" below, is a
// placeholder that rig.Expand replaces before the recorded events are compared.
const std::vector<std::string> kPageRead = {"OnBeforeGetInfo", "$PAGE", "OnAfterGetInfo"};
// The installed version 1.0 against the published 2.0, with the application's handler leaving
// canupdate true.
const std::string kUpdateAvailable = "OnUpdateAvailable actual=1.0 new=2.0 canupdate=true";
const std::string kBeforeShowInfo = "OnBeforeShowInfo showinfo=true checkforupdate=true";

// Run parameters that a shell would act on; the started program must receive them as words.
const char kHostileParameters[] = "--flag ;echo $(touch PWNED) `touch PWNED2` 'quoted words' a\\ b $HOME";
const std::vector<std::string> kHostileArguments = {"--flag",  ";echo",        "$(touch", "PWNED)", "`touch",
                                                    "PWNED2`", "quoted words", "a b",     "$HOME"};

// Serves the signed test script as the update file, with its signature beside it, and lets the
// check start it, trusting the script's publisher.
void ArrangeSignedUpdate(CheckRig& rig, TwuUpdateOptions options = {uoRunUpdate, uoTerminate}) {
  // The signature is served as the update file's address plus ".minisig", so the cases below can
  // swap it for a 404, an empty reply or another key without touching the file.
  rig.ServeUpdateFile(ReadFileBytes(FixturePath("minisign/update.sh")));
  rig.server.Route("/update.run.minisig",
                   Response::Ok(ReadFileBytes(FixturePath("minisign/update.sh.minisig"))));
  rig.ServePage(Tagged(&PageTags::run_parameters, kHostileParameters));
  rig.component.SetTrustedKeys({testing::FixtureKey("publisher")});
  // The default options both start the verified file and ask for termination, which gives the
  // "Terminate" event in the expected lists.
  rig.component.SetOptions(options);
}

// kNotAsked skips both checks on the started file; kStarted expects its recorded arguments;
// kNotStarted expects a file without execute bits and no record.
enum class Start { kNotAsked, kStarted, kNotStarted };

struct Outcome {
  const char* name;
  std::function<void(CheckRig&)> arrange;
  std::vector<std::string> events;
  bool result;
  Start start = Start::kNotAsked;
};

// A completed download, shared by every case that gets as far as the transfer.
const std::vector<std::string> kDownloaded =
    Join(kPageRead, {kUpdateAvailable, kBeforeShowInfo, "OnGetClientFileName file=$FILE",
                     "OnBeforeDownload file=$FILE", "$BLOCKS", "OnAfterDownload file=$FILE"});

TEST(CheckForAnUpdate, RaisesTheEventsOfEachOutcomeInOrder) {
  const Outcome outcomes[] = {
      {"page cannot be received",
       [](CheckRig& rig) { rig.component.SetHTTPPort(testing::RefusedPort()); },
       {"OnBeforeGetInfo", "OnDownloadError", "OnAfterGetInfo", "OnDownloadError"},
       false},
      {"page without the product name (a server's error page)",
       [](CheckRig& rig) { rig.ServePage("<html>no such page</html>\n"); },
       Join(kPageRead, {"OnDownloadError"}), false},
      {"page without the version", [](CheckRig& rig) { rig.ServePage(Tagged(&PageTags::version, "")); },
       Join(kPageRead, {"OnDownloadError"}), false},
      {"published version not newer", [](CheckRig& rig) { rig.ServePage(Tagged(&PageTags::version, "1.0")); },
       Join(kPageRead, {"OnNoUpdateFound"}), false},
      {"application declines", [](CheckRig& rig) { rig.recorder.can_update = false; },
       Join(kPageRead, {kUpdateAvailable}), false},
      {"user declines in the dialog",
       [](CheckRig& rig) {
         rig.recorder.show_info = true;
         rig.host->dialog_result = mrCancel;
       },
       Join(kPageRead, {kUpdateAvailable, kBeforeShowInfo, "OnAfterShowInfo checkforupdate=true"}), false},
      {"target file exists and is not to be replaced",
       [](CheckRig& rig) { std::ofstream(rig.FileUtf8()) << "old"; },
       Join(kPageRead, {kUpdateAvailable, kBeforeShowInfo, "OnGetClientFileName file=$FILE",
                        "OnClientFileExists file=$FILE overwrite=false", "OnDownloadError"}),
       false},
      {"transfer of the update file fails",
       [](CheckRig& rig) {
         // The 3000-byte update file is cut after 2000 bytes: the first block reports 1025, the
         // second only reaches 2000, and OnAfterDownload still follows the error.
         rig.server.Route("/update.run", Response::Ok(rig.UpdateFile()).CloseAfter(2000));
       },
       Join(kPageRead,
            {kUpdateAvailable, kBeforeShowInfo, "OnGetClientFileName file=$FILE",
             "OnBeforeDownload file=$FILE", "OnDownload total=3000 downloaded=1025",
             "OnDownload total=3000 downloaded=2000", "OnDownloadError", "OnAfterDownload file=$FILE"}),
       false},
      {"downloaded; uoTerminate without uoRunUpdate starts nothing and asks nothing",
       [](CheckRig& rig) { ArrangeSignedUpdate(rig, {uoTerminate}); }, kDownloaded, true, Start::kNotAsked},
      {"file without a published signature",
       [](CheckRig& rig) {
         ArrangeSignedUpdate(rig);
         // A 404 for the signature gives OnCannotExecute, yet the check still returns true because
         // the file itself was downloaded.
         rig.server.Route("/update.run.minisig", Response::Status("HTTP/1.0 404 Not Found", "not here\n"));
       },
       Join(kDownloaded, {"OnCannotExecute", "Terminate"}), true, Start::kNotStarted},
      {"signature cannot be fetched",
       [](CheckRig& rig) {
         ArrangeSignedUpdate(rig);
         rig.server.Route("/update.run.minisig", Response::Raw(""));
       },
       Join(kDownloaded, {"OnCannotExecute", "Terminate"}), true, Start::kNotStarted},
      {"file changed after signing",
       [](CheckRig& rig) {
         ArrangeSignedUpdate(rig);
         std::string tampered = rig.UpdateFile();
         // A line is added just after the first line, so the content no longer matches the
         // signature made for the original.
         tampered.insert(tampered.find('\n') + 1, "touch \"$0.tampered\"\n");
         rig.ServeUpdateFile(tampered);
       },
       Join(kDownloaded, {"OnCannotExecute", "Terminate"}), true, Start::kNotStarted},
      {"signed by a publisher that is not trusted",
       [](CheckRig& rig) {
         ArrangeSignedUpdate(rig);
         rig.component.SetTrustedKeys({testing::FixtureKey("other")});
       },
       Join(kDownloaded, {"OnCannotExecute", "Terminate"}), true, Start::kNotStarted},
      {"no trusted publisher at all",
       [](CheckRig& rig) {
         ArrangeSignedUpdate(rig);
         rig.component.SetTrustedKeys({});
       },
       Join(kDownloaded, {"OnCannotExecute", "Terminate"}), true, Start::kNotStarted},
      {"verified file that cannot be started (unbalanced quote in the parameters)",
       [](CheckRig& rig) {
         ArrangeSignedUpdate(rig);
         // The file passes verification but the parameters cannot be split, so no start check is
         // made: the file may already be executable, and no .args record is expected.
         rig.ServePage(Tagged(&PageTags::run_parameters, "'unbalanced"));
       },
       Join(kDownloaded, {"OnCannotExecute", "Terminate"}), true, Start::kNotAsked},
      {"full run: verified, started, termination asked for", [](CheckRig& rig) { ArrangeSignedUpdate(rig); },
       Join(kDownloaded, {"Terminate"}), true, Start::kStarted},
      {"started without uoTerminate: no termination asked for",
       [](CheckRig& rig) { ArrangeSignedUpdate(rig, {uoRunUpdate}); }, kDownloaded, true, Start::kStarted},
  };
  for (const Outcome& outcome : outcomes) {
    SCOPED_TRACE(outcome.name);
    // A fresh rig per case, so no server route, file or handler carries over from the previous
    // case.
    CheckRig rig;
    outcome.arrange(rig);
    EXPECT_EQ(rig.Check(), outcome.result);
    EXPECT_EQ(rig.recorder.events, rig.Expand(outcome.events));
    EXPECT_FALSE(rig.component.Active());
    if (outcome.result) {
      // Even when starting was refused, the file on disk must be exactly the bytes served.
      EXPECT_EQ(ReadFileBytes(rig.FileUtf8()), rig.UpdateFile());
    }
    // The started script writes its arguments to this file beside itself, each one ended by a NUL
    // byte.
    const std::filesystem::path recorded = rig.FileUtf8() + ".args";
    if (outcome.start == Start::kStarted) {
      // The started update runs on its own, so its record is waited for rather than read at once.
      ASSERT_TRUE(testing::AwaitFile(recorded));
      std::vector<std::string> arguments;
      const std::string text = ReadFileBytes(recorded);
      // Splits at each NUL: "a\0b\0" gives {"a", "b"}, and bytes after the last NUL are dropped.
      for (std::size_t at = 0, nul; (nul = text.find('\0', at)) != std::string::npos; at = nul + 1)
        arguments.push_back(text.substr(at, nul - at));
      EXPECT_EQ(arguments, kHostileArguments);
    }
    if (outcome.start == Start::kNotStarted) {
      // Only a file that passed is made executable, so this one cannot have been started.
      struct stat info {};
      ASSERT_EQ(::stat(rig.FileUtf8().c_str(), &info), 0);
      // Neither the owner, the group nor others may have execute permission.
      EXPECT_EQ(info.st_mode & 0111, 0u);
      EXPECT_FALSE(std::filesystem::exists(recorded));
    }
  }
}

TEST(CheckForAnUpdate, WithoutAnyHandlerGoesOnAsIfEveryAnswerWereYes) {
  CheckRig rig;
  // With these handlers cleared, the lists below contain no OnUpdateAvailable, OnBeforeShowInfo or
  // OnClientFileExists events.
  rig.component.SetOnUpdateAvailable(nullptr);
  rig.component.SetOnBeforeShowInfo(nullptr);
  rig.component.SetOnClientFileExists(nullptr);
  // Without OnBeforeShowInfo the dialog is asked for; accept it.
  rig.host->dialog_result = mrOk;
  EXPECT_TRUE(rig.Check());
  // Blocks of 1025 bytes over the 3000-byte file report 1025, 2050 and then the remaining 950 as
  // 3000.
  EXPECT_EQ(
      rig.recorder.events,
      rig.Expand(Join(kPageRead, {"OnAfterShowInfo checkforupdate=true", "OnGetClientFileName file=$FILE",
                                  "OnBeforeDownload file=$FILE", "OnDownload total=3000 downloaded=1025",
                                  "OnDownload total=3000 downloaded=2050",
                                  "OnDownload total=3000 downloaded=3000", "OnAfterDownload file=$FILE"})));
}

TEST(CheckForAnUpdate, ACheckStartedDuringTheTransferReturnsFalseAtOnceAndTheRunningOneEndsNormally) {
  CheckRig rig;
  int nested_results = 0;
  // Runs from inside each OnDownload, while the outer check still holds the component active.
  rig.recorder.on_download = [&] {
    const std::size_t events_before = rig.recorder.events.size();
    EXPECT_FALSE(rig.component.CheckForAnUpdate());
    EXPECT_EQ(rig.recorder.events.size(), events_before);  // no event from the refused check
    EXPECT_TRUE(rig.component.Active());
    ++nested_results;
  };
  EXPECT_TRUE(rig.Check());
  EXPECT_EQ(nested_results, 4);  // one page block, three file blocks
  EXPECT_FALSE(rig.component.Active());
  EXPECT_EQ(ReadFileBytes(rig.FileUtf8()), rig.UpdateFile());
}

TEST(CheckForAnUpdate, AnExceptionFromAHandlerReachesTheCallerAndLeavesTheComponentIdle) {
  const struct {
    const char* name;
    std::function<void(CheckRig&)> arrange;
  } cases[] = {
      {"OnBeforeGetInfo",
       [](CheckRig& rig) {
         // Each case throws from a different stage: before the page is read, after it is parsed,
         // after the file is written, and from the dialog.
         rig.component.SetOnBeforeGetInfo([](TwuWebUpdate&) { throw std::runtime_error("boom"); });
       }},
      {"OnUpdateAvailable",
       [](CheckRig& rig) {
         rig.component.SetOnUpdateAvailable(
             [](TwuWebUpdate&, const Text&, const Text&, bool&) { throw std::runtime_error("boom"); });
       }},
      {"OnAfterDownload",
       [](CheckRig& rig) {
         rig.component.SetOnAfterDownload(
             [](TwuWebUpdate&, const Text&) { throw std::runtime_error("boom"); });
       }},
      // A host without windows cannot show the dialog and says so.
      {"the information dialog", [](CheckRig& rig) { rig.recorder.show_info = true; }},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    CheckRig rig;
    row.arrange(rig);
    // The exception must leave the component idle, which the second check on the same rig depends
    // on.
    EXPECT_THROW(rig.Check(), std::runtime_error);
    EXPECT_FALSE(rig.component.Active());
    // The component is usable again.
    rig.recorder.show_info = false;
    rig.component.SetOnBeforeGetInfo(nullptr);
    rig.component.SetOnUpdateAvailable(nullptr);
    rig.component.SetOnAfterDownload(nullptr);
    // uoOverwrite because an earlier attempt may have left the target file, and without
    // uoRunUpdate nothing is started.
    rig.component.SetOptions({uoOverwrite});
    EXPECT_TRUE(rig.Check());
  }
}

TEST(CheckForAnUpdate, EveryCheckStartsAgainFromTheConfiguredPage) {
  CheckRig rig;
  // The first page only redirects; the version 3.0 that the check reports comes from /next.html.
  rig.ServePage(Tagged(&PageTags::redirection, "http://127.0.0.1/next.html"));
  rig.server.Route("/next.html", Response::Ok(testing::MakePage(Tagged(&PageTags::version, "3.0"))));
  rig.component.SetOptions({uoOverwrite});
  // Two runs on one component: the second must not resume from the redirection the first one
  // followed, and it needs uoOverwrite for the file the first one wrote.
  for (int run = 0; run < 2; ++run) {
    EXPECT_TRUE(rig.Check());
    EXPECT_EQ(rig.component.ProductVersion(), u"3.0");
    EXPECT_TRUE(rig.component.RedirectionURL().empty());
  }
  std::vector<std::string> targets;
  for (const auto& request : rig.server.requests()) targets.push_back(request.target);
  // Each run asks for the configured page first, then the redirected page, then the update file.
  EXPECT_EQ(targets, (std::vector<std::string>{"/page.html", "/next.html", "/update.run", "/page.html",
                                               "/next.html", "/update.run"}));
}

}  // namespace
}  // namespace wu
