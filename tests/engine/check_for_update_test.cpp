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
#include "tests/support/wu_access.h"
#include "update_engine/text/utf.h"

namespace wu {
namespace {

using testing::CheckRig;
using testing::PageTags;
using testing::ReadFileBytes;
using testing::Response;
using testing::Tagged;

const std::vector<std::string> kPageRead = {"OnBeforeGetInfo", "$PAGE", "OnAfterGetInfo"};
const std::string kUpdateAvailable = "OnUpdateAvailable actual=1.0 new=2.0 canupdate=true";
const std::string kBeforeShowInfo = "OnBeforeShowInfo showinfo=true checkforupdate=true";

std::vector<std::string> Join(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

struct Outcome {
  const char* name;
  std::function<void(CheckRig&)> arrange;
  std::vector<std::string> events;
  bool result;
};

TEST(CheckForAnUpdate, RaisesTheEventsOfEachOutcomeInOrder) {
  const Outcome outcomes[] = {
      {"page cannot be received",
       [](CheckRig& rig) {
         std::uint16_t closed_port = 0;
         {
           testing::TestHttpServer gone;
           closed_port = gone.port();
         }
         rig.component.SetHTTPPort(closed_port);
       },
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
         rig.server.Route("/update.run", Response::Ok(rig.UpdateFile()).CloseAfter(2000));
       },
       Join(kPageRead,
            {kUpdateAvailable, kBeforeShowInfo, "OnGetClientFileName file=$FILE",
             "OnBeforeDownload file=$FILE", "OnDownload total=3000 downloaded=1025",
             "OnDownload total=3000 downloaded=2000", "OnDownloadError", "OnAfterDownload file=$FILE"}),
       false},
      {"downloaded; uoTerminate without uoRunUpdate starts nothing and asks nothing",
       [](CheckRig& rig) {
         rig.component.SetOptions({uoTerminate, uoOverwrite});
       },
       Join(kPageRead, {kUpdateAvailable, kBeforeShowInfo, "OnGetClientFileName file=$FILE",
                        "OnBeforeDownload file=$FILE", "OnDownload total=3000 downloaded=1025",
                        "OnDownload total=3000 downloaded=2050", "OnDownload total=3000 downloaded=3000",
                        "OnAfterDownload file=$FILE"}),
       true},
  };
  for (const Outcome& outcome : outcomes) {
    SCOPED_TRACE(outcome.name);
    CheckRig rig;
    outcome.arrange(rig);
    EXPECT_EQ(rig.Check(), outcome.result);
    EXPECT_EQ(rig.recorder.events, rig.Expand(outcome.events));
    EXPECT_FALSE(rig.component.Active());
    EXPECT_EQ(rig.host->TerminateRequests(), 0);
    if (outcome.result) {
      EXPECT_EQ(ReadFileBytes(rig.FileUtf8()), rig.UpdateFile());
    }
  }
}

TEST(CheckForAnUpdate, WithoutAnyHandlerGoesOnAsIfEveryAnswerWereYes) {
  CheckRig rig;
  rig.component.SetOnUpdateAvailable(nullptr);
  rig.component.SetOnBeforeShowInfo(nullptr);
  rig.component.SetOnClientFileExists(nullptr);
  // Without OnBeforeShowInfo the dialog is asked for; accept it.
  rig.host->dialog_result = mrOk;
  EXPECT_TRUE(rig.Check());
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
    EXPECT_THROW(rig.Check(), std::runtime_error);
    EXPECT_FALSE(rig.component.Active());
    // The component is usable again.
    rig.recorder.show_info = false;
    rig.component.SetOnBeforeGetInfo(nullptr);
    rig.component.SetOnUpdateAvailable(nullptr);
    rig.component.SetOnAfterDownload(nullptr);
    rig.component.SetOptions({uoOverwrite});
    EXPECT_TRUE(rig.Check());
  }
}

TEST(CheckForAnUpdate, EveryCheckStartsAgainFromTheConfiguredPage) {
  CheckRig rig;
  rig.ServePage(Tagged(&PageTags::redirection, "http://127.0.0.1/next.html"));
  rig.server.Route("/next.html", Response::Ok(testing::MakePage(Tagged(&PageTags::version, "3.0"))));
  rig.component.SetOptions({uoOverwrite});
  for (int run = 0; run < 2; ++run) {
    EXPECT_TRUE(rig.Check());
    EXPECT_EQ(rig.component.ProductVersion(), u"3.0");
    EXPECT_TRUE(rig.component.RedirectionURL().empty());
  }
  std::vector<std::string> targets;
  for (const auto& request : rig.server.requests()) targets.push_back(request.target);
  EXPECT_EQ(targets, (std::vector<std::string>{"/page.html", "/next.html", "/update.run", "/page.html",
                                               "/next.html", "/update.run"}));
}

}  // namespace
}  // namespace wu
