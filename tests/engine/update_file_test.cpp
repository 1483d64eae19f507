/*
 * Tests the guard that opens an update file by name and the signature check built on it. Refusal
 * builds one entry at a fresh temporary name, tries OpenUpdateFile on it and turns an
 * UpdateFileRefused into its message, so table rows can compare refusals as strings, with an empty
 * string meaning the open was accepted. Later tests keep an opened file while its name is
 * replaced, moved or relinked, and check that Size, ReadAt, MakeExecutable and IsNamedBy act on
 * the opened file rather than on what the name now leads to. The last two tests expect
 * CheckUpdateFile and VerifyFileSignature to give the same reason text for each case.
 */
#include "update_engine/platform/update_file.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/fixtures.h"
#include "tests/support/minisign_fixtures.h"
#include "tests/support/scoped_temp_dir.h"
#include "update_engine/authenticity/update_file_check.h"
#include "update_engine/text/utf.h"

namespace wu::platform {
namespace {

namespace fs = std::filesystem;
using testing::FixtureKey;
using testing::FixturePath;
using testing::ReadFileBytes;
using testing::ScopedTempDir;
using testing::WriteFileBytes;

// Turns a path into the component's Text through its UTF-8 form, since OpenUpdateFile and the
// check functions take Text names.
Text Name(const fs::path& path) { return FromUtf8(path.string()); }

// What opening the entry that Make puts at the name says: "" when it is accepted.
std::string Refusal(const std::function<void(const fs::path&)>& make) {
  // Each call gets its own temporary directory, so rows of a table never see each other's entries.
  ScopedTempDir dir;
  const fs::path name = dir.path() / "update.run";
  // make may leave nothing at the name, which is how the missing row gets its open error.
  make(name);
  try {
    // The returned handle is dropped at once; only whether opening throws matters here.
    OpenUpdateFile(Name(name));
    return "";
  } catch (const UpdateFileRefused& refused) {
    // Only UpdateFileRefused is caught, so any other exception leaves this function and fails the
    // test.
    return refused.what();
  }
}

// chmod after writing sets the mode exactly, since chmod is not filtered by the process umask the
// way file creation is.
void OwnFile(const fs::path& name, mode_t mode) {
  WriteFileBytes(name, "#!/bin/sh\n");
  // An ASSERT in a void helper only returns from the helper; the calling test carries on but is
  // marked failed.
  ASSERT_EQ(::chmod(name.c_str(), mode), 0);
}

// 0644 is accepted although everyone may read it: only a group write bit (0020) or an others write
// bit (0002) brings the may-be-changed refusal. Links are refused for being links, so a link to a
// file that would pass gets the same message as a dangling one.
TEST(UpdateFileGuard, AcceptsOnlyARegularFileThatOnlyItsOwnerMayChange) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::string refusal;
  } cases[] = {
      {"owner only", [](const fs::path& p) { OwnFile(p, 0600); }, ""},
      {"readable by all", [](const fs::path& p) { OwnFile(p, 0644); }, ""},
      {"group may write", [](const fs::path& p) { OwnFile(p, 0620); },
       "the update file may be changed by other users"},
      {"others may write", [](const fs::path& p) { OwnFile(p, 0602); },
       "the update file may be changed by other users"},
      {"link to an own file",
       [](const fs::path& p) {
         // The target is owner-only 0600 and would pass by itself, so only the link at the name
         // can cause this row's refusal.
         OwnFile(p.string() + ".real", 0600);
         fs::create_symlink(p.string() + ".real", p);
       },
       "the update file's name is a symbolic link"},
      {"dangling link", [](const fs::path& p) { fs::create_symlink(p.string() + ".nowhere", p); },
       "the update file's name is a symbolic link"},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, "the update file is not a regular file"},
      {"pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "the update file is not a regular file"},
      {"missing", [](const fs::path&) {}, "cannot open the update file: No such file or directory"},
  };
  // The row name is streamed into the failure message to show which case broke.
  for (const auto& c : cases) EXPECT_EQ(Refusal(c.make), c.refusal) << c.name;
}

// Only root can give a file to another user, so the test is skipped without root or without a
// nobody account.
TEST(UpdateFileGuard, RefusesAFileOfAnotherUser) {
  const passwd* nobody = ::getpwnam("nobody");
  if (::geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root to give a file away";
  EXPECT_EQ(Refusal([&](const fs::path& p) {
              OwnFile(p, 0600);
              // The mode stays 0600, so ownership alone has to cause the refusal.
              ASSERT_EQ(::chown(p.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            }),
            "the update file belongs to another user");
}

TEST(UpdateFileGuard, ReadsTheFileItOpenedAndMakesItExecutableForItsOwnerOnly) {
  ScopedTempDir dir;
  const fs::path name = dir.path() / "update.run";
  WriteFileBytes(name, "first");
  ::chmod(name.c_str(), 0600);
  // The handle is taken before the name is replaced; everything below reads through this handle.
  const auto file = OpenUpdateFile(Name(name));

  // Another file put at the name afterwards changes nothing for the holder.
  WriteFileBytes(dir.path() / "swap", "second!");
  ::chmod((dir.path() / "swap").c_str(), 0600);
  // rename puts a different 7-byte file at the name in one step; the held file should still report
  // the 5 bytes of first.
  fs::rename(dir.path() / "swap", name);
  char bytes[16] = {};
  EXPECT_EQ(file->Size(), 5u);
  // A read that asks for more than is left returns the count actually read: 5 of the 16 bytes
  // requested.
  EXPECT_EQ(file->ReadAt(0, bytes, sizeof bytes), 5u);
  EXPECT_EQ(std::string(bytes, 5), "first");
  // Offset 2, length 2 of first gives rs.
  EXPECT_EQ(file->ReadAt(2, bytes, 2), 2u);
  EXPECT_EQ(std::string(bytes, 2), "rs");
  // Reading at an offset equal to the size returns 0.
  EXPECT_EQ(file->ReadAt(5, bytes, sizeof bytes), 0u);

  file->MakeExecutable();
  struct stat info {};
  // lstat looks at the name, which now holds the swapped-in file, not the opened one.
  ASSERT_EQ(::lstat(name.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);  // only the opened file changes, not the name's new file
}

// IsNamedBy is expected to hold only while the name leads to the very file that was opened, with
// no symbolic link in between.
TEST(UpdateFileGuard, KnowsWhetherTheNameStillLeadsToIt) {
  ScopedTempDir dir;
  const fs::path name = dir.path() / "update.run";
  OwnFile(name, 0600);
  const auto file = OpenUpdateFile(Name(name));
  EXPECT_TRUE(file->IsNamedBy(Name(name)));

  file->MakeExecutable();
  struct stat info {};
  ASSERT_EQ(::stat(name.c_str(), &info), 0);
  // MakeExecutable adds only the owner execute bit here: 0600 becomes 0700.
  EXPECT_EQ(info.st_mode & 07777, 0700u);

  // The changes run in order and each builds on the one before: the file moves away, the free name
  // then becomes a link to its new place, and the link is then replaced by a new regular file.
  const struct {
    const char* name;
    std::function<void()> change;
  } changes[] = {
      {"moved away", [&] { fs::rename(name, dir.path() / "moved"); }},
      {"link to it", [&] { fs::create_symlink(dir.path() / "moved", name); }},
      {"other file",
       [&] {
         fs::remove(name);
         // The new file has the same owner and the same 0700 that the opened file now has, so only
         // its identity differs.
         OwnFile(name, 0700);
       }},
  };
  for (const auto& c : changes) {
    c.change();
    EXPECT_FALSE(file->IsNamedBy(Name(name))) << c.name;
  }
}

TEST(UpdateFileCheck, ReasonsBeforeAndAroundTheSignature) {
  ScopedTempDir dir;
  const fs::path script = dir.path() / "update.sh";
  fs::copy_file(FixturePath("minisign/update.sh"), script);
  ::chmod(script.c_str(), 0600);
  const std::string signature = ReadFileBytes(FixturePath("minisign/update.sh.minisig"));
  const std::vector<Text> trusted = {FixtureKey("publisher")};

  // The malformed-key row pairs the good key with a bad one and still expects a refusal, so a bad
  // entry is reported even beside a valid key. A signature that could not be fetched is
  // std::nullopt, unlike fetched text that is not a signature, such as an error page.
  const struct {
    const char* name;
    fs::path file;
    std::optional<std::string> signature;
    std::vector<Text> keys;
    std::string reason;
  } cases[] = {
      {"signed", script, signature, trusted, ""},
      {"no key", script, signature, {}, "no trusted key"},
      {"malformed key",
       script,
       signature,
       {FixtureKey("publisher"), u"RWQ="},
       "malformed trusted key: not the base64 text of a minisign public key"},
      {"no signature", script, std::nullopt, trusted, "no signature file could be fetched"},
      {"garbage signature", script, std::string("<html>404 Not Found</html>\n"), trusted,
       "malformed signature file: fewer than four lines"},
      {"missing file", dir.path() / "gone.sh", signature, trusted,
       "cannot open the update file: No such file or directory"},
  };
  for (const auto& c : cases) {
    const authenticity::CheckedUpdateFile checked =
        authenticity::CheckUpdateFile(Name(c.file), c.signature, c.keys);
    EXPECT_EQ(checked.verdict.valid, c.reason.empty()) << c.name;
    EXPECT_EQ(checked.verdict.reason, c.reason) << c.name;
    // For these rows a file handle comes back exactly when the verdict is valid.
    EXPECT_EQ(checked.file != nullptr, c.reason.empty()) << c.name;
    // VerifyFileSignature is expected to reach the same reason as the fuller check for every row.
    EXPECT_EQ(authenticity::VerifyFileSignature(Name(c.file), c.signature, c.keys).reason, c.reason)
        << c.name;
  }
}

TEST(UpdateFileCheck, AFileOthersMayChangeIsNotVerified) {
  ScopedTempDir dir;
  const fs::path script = dir.path() / "update.sh";
  fs::copy_file(FixturePath("minisign/update.sh"), script);
  ::chmod(script.c_str(), 0666);
  const authenticity::Verdict verdict = authenticity::VerifyFileSignature(
      Name(script), ReadFileBytes(FixturePath("minisign/update.sh.minisig")), {FixtureKey("publisher")});
  EXPECT_FALSE(verdict.valid);
  EXPECT_EQ(verdict.reason, "the update file may be changed by other users");
}

}  // namespace
}  // namespace wu::platform
