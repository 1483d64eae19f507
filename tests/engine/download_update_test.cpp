// Where the update file goes and what happens to whatever already has its name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/check_rig.h"
#include "update_engine/text/utf.h"

namespace wu {
namespace {

namespace fs = std::filesystem;
using testing::CheckRig;
using testing::PageTags;
using testing::ReadFileBytes;
using testing::Tagged;

// The events recorded before the component asks for the client file name. "$PAGE" and "$FILE" are
// placeholders that rig.Expand fills in.
const std::vector<std::string> kUntilTheFileIsNamed = {
    "OnBeforeGetInfo",
    "$PAGE",
    "OnAfterGetInfo",
    "OnUpdateAvailable actual=1.0 new=2.0 canupdate=true",
    "OnBeforeShowInfo showinfo=true checkforupdate=true",
};
// A 3000-byte update file arrives in blocks of 1025 bytes, so progress is reported at 1025, 2050
// and then 3000.
const std::vector<std::string> kFileBlocks = {"OnDownload total=3000 downloaded=1025",
                                              "OnDownload total=3000 downloaded=2050",
                                              "OnDownload total=3000 downloaded=3000"};

// Builds the expected event list. It is the fixed prefix, then the rows' own middle events, and,
// only when downloaded, the download events named after file with the three block reports.
std::vector<std::string> Events(std::vector<std::string> middle, bool downloaded,
                                const std::string& file = "$FILE") {
  std::vector<std::string> events = kUntilTheFileIsNamed;
  events.insert(events.end(), middle.begin(), middle.end());
  if (downloaded) {
    events.push_back("OnBeforeDownload file=" + file);
    events.insert(events.end(), kFileBlocks.begin(), kFileBlocks.end());
    events.push_back("OnAfterDownload file=" + file);
  }
  return events;
}

// The four rows cross the uoOverwrite option with a handler that leaves, sets or clears the flag.
// Only the flag's value after the handler decides whether the file is replaced.
TEST(DownloadUpdate, AnExistingFileIsReplacedOnlyWhenOverwriteEndsUpTrue) {
  const struct {
    const char* name;
    bool overwrite_option;
    std::function<void(Text&, bool&)> handler;
    bool replaced;
  } cases[] = {
      {"option absent, handler keeps the answer", false, nullptr, false},
      {"option set, handler keeps the answer", true, nullptr, true},
      {"option absent, handler agrees", false, [](Text&, bool& overwrite) { overwrite = true; }, true},
      {"option set, handler declines", true, [](Text&, bool& overwrite) { overwrite = false; }, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    CheckRig rig;
    // Occupies the target name, so OnClientFileExists is raised.
    std::ofstream(rig.FileUtf8()) << "old";
    rig.component.SetOptions(row.overwrite_option ? TwuUpdateOptions{uoOverwrite} : TwuUpdateOptions{});
    rig.recorder.on_client_file_exists = row.handler;
    EXPECT_EQ(rig.Check(), row.replaced);
    // The handler receives the flag preset from the option, which the recorded event shows as
    // "overwrite=true" or "overwrite=false".
    const std::string asked =
        std::string("OnClientFileExists file=$FILE overwrite=") + (row.overwrite_option ? "true" : "false");
    if (row.replaced) {
      EXPECT_EQ(rig.recorder.events, rig.Expand(Events({"OnGetClientFileName file=$FILE", asked}, true)));
      EXPECT_EQ(ReadFileBytes(rig.FileUtf8()), rig.UpdateFile());
    } else {
      // A declined overwrite ends in OnDownloadError with no download events, and the old content
      // stays.
      EXPECT_EQ(rig.recorder.events,
                rig.Expand(Events({"OnGetClientFileName file=$FILE", asked, "OnDownloadError"}, false)));
      EXPECT_EQ(ReadFileBytes(rig.FileUtf8()), "old");
    }
  }
}

// A path returned by either handler is used without another existence question.
TEST(DownloadUpdate, AHandlerMayChangeThePathAndTheNewPathIsUsedAsItStands) {
  // OnClientFileExists renames to another existing file: it is not asked about again.
  {
    CheckRig rig;
    const std::string other = ToUtf8(rig.Folder()) + "other.run";
    std::ofstream(rig.FileUtf8()) << "old";
    std::ofstream(other) << "also old";
    // The new name is itself taken, yet the events show no second OnClientFileExists before the
    // download to it.
    rig.recorder.on_client_file_exists = [&](Text& file, bool& overwrite) {
      file = FromUtf8(other);
      overwrite = true;
    };
    EXPECT_TRUE(rig.Check());
    EXPECT_EQ(
        rig.recorder.events,
        rig.Expand(Events({"OnGetClientFileName file=$FILE", "OnClientFileExists file=$FILE overwrite=false"},
                          true, other)));
    EXPECT_EQ(rig.component.FileName(), FromUtf8(other));
    EXPECT_EQ(ReadFileBytes(other), rig.UpdateFile());
    // The originally named file keeps its old content; only the renamed target is written.
    EXPECT_EQ(ReadFileBytes(rig.FileUtf8()), "old");
  }
  // OnGetClientFileName renames to a free name: no question at all.
  {
    CheckRig rig;
    const std::string chosen = ToUtf8(rig.Folder()) + "chosen.bin";
    std::ofstream(rig.FileUtf8()) << "old";
    // A free name chosen here means OnClientFileExists is never raised, although the default name
    // exists.
    rig.recorder.on_get_client_file_name = [&](Text& file) { file = FromUtf8(chosen); };
    EXPECT_TRUE(rig.Check());
    EXPECT_EQ(rig.recorder.events, rig.Expand(Events({"OnGetClientFileName file=$FILE"}, true, chosen)));
    EXPECT_EQ(ReadFileBytes(chosen), rig.UpdateFile());
    EXPECT_EQ(ReadFileBytes(rig.FileUtf8()), "old");
  }
}

// An empty client file name resolves to the target folder itself. uoOverwrite is set, yet no
// overwrite question is raised, and the check fails with no blocks and no OnDownloadError.
TEST(DownloadUpdate, AnEmptyClientFileNameNamesTheFolderWhichIsNeitherAskedAboutNorHarmed) {
  CheckRig rig;
  rig.ServePage(Tagged(&PageTags::client_file_name, ""));
  const std::string folder = ToUtf8(rig.Folder());
  std::ofstream(folder + "keep") << "kept";
  rig.component.SetOptions({uoOverwrite});
  EXPECT_FALSE(rig.Check());
  EXPECT_EQ(rig.recorder.events,
            rig.Expand(Events({"OnGetClientFileName file=" + folder, "OnBeforeDownload file=" + folder,
                               "OnAfterDownload file=" + folder},
                              false)));
  // The folder and a file inside it must survive the failed download.
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(ReadFileBytes(folder + "keep"), "kept");
}

// What an attacker who can write to the target folder may leave at the update file's name. The
// download must neither follow it nor write into it: the victim stays as it was, and the update
// file is a new regular file that only its owner can read and write.
TEST(DownloadUpdate, AnEntryLeftAtTheTargetNameIsNeverFollowedNorWrittenThrough) {
  // Each row plants something at the target name before an overwriting check.
  const struct {
    const char* name;
    std::function<void(const fs::path& entry, const fs::path& victim)> plant;
    // Whether the plant created the victim. When it did not, the victim must still not exist
    // afterwards.
    bool victim_exists;
  } cases[] = {
      {"link to another file",
       [](const fs::path& entry, const fs::path& victim) {
         std::ofstream(victim) << "victim";
         fs::create_symlink(victim, entry);
       },
       true},
      {"link to a name that does not exist yet",
       [](const fs::path& entry, const fs::path& victim) { fs::create_symlink(victim, entry); }, false},
      {"hard link to another file",
       [](const fs::path& entry, const fs::path& victim) {
         std::ofstream(victim) << "victim";
         fs::create_hard_link(victim, entry);
       },
       true},
      {"file that anyone may write",
       [](const fs::path& entry, const fs::path&) {
         std::ofstream(entry) << "planted";
         // fs::perms::all gives 0777, so anyone may write the planted file.
         fs::permissions(entry, fs::perms::all);
       },
       false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    CheckRig rig;
    // The victim lives in a separate temporary folder, outside the rig's folder.
    testing::ScopedTempDir elsewhere;
    const fs::path entry = rig.FileUtf8();
    const fs::path victim = elsewhere.path() / "victim";
    row.plant(entry, victim);
    rig.component.SetOptions({uoOverwrite});

    EXPECT_TRUE(rig.Check());
    EXPECT_EQ(rig.recorder.events,
              rig.Expand(Events(
                  {"OnGetClientFileName file=$FILE", "OnClientFileExists file=$FILE overwrite=true"}, true)));
    if (row.victim_exists) {
      EXPECT_EQ(ReadFileBytes(victim), "victim");
    } else {
      // symlink_status also counts a dangling link at the victim's name as existing.
      EXPECT_FALSE(fs::exists(fs::symlink_status(victim)));
    }
    struct stat info {};
    // lstat does not follow links, so these checks describe the entry itself. It must be a regular
    // file, mode 0600, with one link and owned by the current user, which rules out a surviving
    // hard link.
    ASSERT_EQ(::lstat(entry.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_nlink, 1u);
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_EQ(ReadFileBytes(entry), rig.UpdateFile());
  }
}

TEST(DownloadUpdate, AFileOfAnotherUserAtTheTargetNameIsReplacedNotReused) {
  CheckRig rig;
  const std::string entry = rig.FileUtf8();
  std::ofstream(entry) << "planted";
  fs::permissions(entry, fs::perms::all);
  // Giving the file to uid 65534 needs privilege; without it the test is skipped.
  if (::chown(entry.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "needs the right to give a file away";
  rig.component.SetOptions({uoOverwrite});
  EXPECT_TRUE(rig.Check());
  struct stat info {};
  ASSERT_EQ(::lstat(entry.c_str(), &info), 0);
  // Owner and mode prove a new file took the name rather than the planted one being rewritten.
  EXPECT_EQ(info.st_uid, ::geteuid());
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadFileBytes(entry), rig.UpdateFile());
}

}  // namespace
}  // namespace wu
