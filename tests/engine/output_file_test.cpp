// The transfer's output file never follows or writes through what held its name before.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "tests/support/scoped_file_size_limit.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/transfer_fixture.h"
#include "update_engine/platform/file_system.h"
#include "update_engine/text/utf.h"

namespace wu::platform {
namespace {

using wu::testing::ReadFileBytes;
using wu::testing::ScopedTempDir;
using wu::testing::WriteFileBytes;
namespace fs = std::filesystem;

// Creates the output file at path, writes all bytes and closes it, so an error surfaces as an
// exception from one of the three calls.
void WriteAndClose(const fs::path& path, const std::string& bytes) {
  const auto file = CreateOutputFile(FromUtf8(path.string()));
  file->Write(bytes.data(), bytes.size());
  file->Close();
}

TEST(OutputFile, ReplacesWhateverHeldTheNameWithANewPrivateFile) {
  ScopedTempDir dir;
  const fs::path victim = dir.path() / "victim";
  WriteFileBytes(victim.string(), "keep me");
  const fs::path hard_victim = dir.path() / "hard-victim";
  WriteFileBytes(hard_victim.string(), "keep me too");

  struct Case {
    const char* name;
    void (*prepare)(const fs::path& at, const fs::path& victim, const fs::path& hard_victim);
  };
  // Each case first leaves something different at the target name: nothing, an ordinary longer
  // file, a symbolic link to victim, a link to a path that does not exist, or a hard link sharing
  // hard_victim's data.
  const Case cases[] = {
      {"nothing there", [](const fs::path&, const fs::path&, const fs::path&) {}},
      {"a file", [](const fs::path& at, const fs::path&,
                    const fs::path&) { WriteFileBytes(at.string(), "old and longer"); }},
      {"a link to a file",
       [](const fs::path& at, const fs::path& v, const fs::path&) { fs::create_symlink(v, at); }},
      {"a dangling link", [](const fs::path& at, const fs::path& v,
                             const fs::path&) { fs::create_symlink(v.string() + "-none", at); }},
      {"a hard link",
       [](const fs::path& at, const fs::path&, const fs::path& h) { fs::create_hard_link(h, at); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path at = dir.path() / "update.exe";
    // Clears the previous case's result; fs::remove returns false without throwing when nothing is
    // there.
    fs::remove(at);
    c.prepare(at, victim, hard_victim);
    WriteAndClose(at, "new");

    struct stat info {};
    // lstat, unlike stat, does not follow a symbolic link, so a link left at the name fails
    // S_ISREG.
    ASSERT_EQ(::lstat(at.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // Only owner read and write are allowed, with no set-id or sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // A single link means a new file took the name, rather than data shared with hard_victim being
    // written into.
    EXPECT_EQ(info.st_nlink, 1u);
    EXPECT_EQ(ReadFileBytes(at.string()), "new");
    EXPECT_EQ(ReadFileBytes(victim.string()), "keep me");
    EXPECT_EQ(ReadFileBytes(hard_victim.string()), "keep me too");
  }
}

TEST(OutputFile, LargeAndSmallWritesArriveInOrder) {
  ScopedTempDir dir;
  const fs::path at = dir.path() / "big";
  const std::string big = wu::testing::PatternBytes(3 * 1024 * 1024 + 17);
  const auto file = CreateOutputFile(FromUtf8(at.string()));
  // Writes of 1025, 3,144,715 and 5 bytes add up to the 3,145,745 bytes of big, and the file must
  // hold them in this order.
  file->Write(big.data(), 1025);
  file->Write(big.data() + 1025, big.size() - 1025 - 5);  // larger than the buffer
  file->Write(big.data() + big.size() - 5, 5);
  file->Close();
  EXPECT_EQ(ReadFileBytes(at.string()), big);
}

TEST(OutputFile, EveryFailureThrows) {
  ScopedTempDir dir;
  fs::create_directory(dir.path() / "folder");
  WriteFileBytes((dir.path() / "folder" / "inside").string(), "x");
  // A directory, a name inside a folder that does not exist and an empty path each throw
  // std::system_error.
  for (const fs::path& at : {dir.path() / "folder", dir.path() / "missing" / "f", fs::path("")}) {
    EXPECT_THROW(CreateOutputFile(FromUtf8(at.string())), std::system_error) << at;
  }
  // The failed attempt on the folder leaves its content in place.
  EXPECT_TRUE(fs::exists(dir.path() / "folder" / "inside"));
  // A name with an embedded NUL must be refused whole; cutting it short at the NUL would have
  // created a file named a.
  EXPECT_THROW(CreateOutputFile(dir.folder() + std::u16string(u"a\0b", 3)), std::system_error);
  EXPECT_FALSE(fs::exists(dir.path() / "a"));

  // A write that the file system refuses: the process may not grow a file past 1000 bytes.
  {
    const wu::testing::ScopedFileSizeLimit limit(1000);
    const auto file = CreateOutputFile(FromUtf8((dir.path() / "limited").string()));
    const std::string bytes(3000, 'x');
    // Write is not expected to throw under the limit; the refusal is reported when Close is
    // called.
    file->Write(bytes.data(), bytes.size());
    EXPECT_THROW(file->Close(), std::system_error);
  }
  // The first 1000 bytes reached the file, and the file stays after the failed Close.
  EXPECT_EQ(fs::file_size(dir.path() / "limited"), 1000u);
}

}  // namespace
}  // namespace wu::platform
