// The default path of the update file: the target folder or the user's temporary folder, and
// the page's file name used as a bare name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/scoped_env.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/wu_access.h"
#include "update_engine/platform/file_system.h"
#include "update_engine/text/utf.h"

namespace wu {
namespace {

Text TempPath() {
  const std::uint32_t needed = platform::GetTempPath(0, nullptr);
  Text buffer(needed, u'?');
  const std::uint32_t length = platform::GetTempPath(needed, buffer.data());
  EXPECT_EQ(length + 1, needed);
  EXPECT_EQ(buffer[length], u'\0');
  buffer.resize(length);
  return buffer;
}

TEST(TemporaryFolder, IsTmpdirWhenSetAndNotEmptyOtherwiseTmpAlwaysWithATrailingSlash) {
  const struct {
    std::optional<std::string> tmpdir;
    const char16_t* folder;
  } cases[] = {
      {std::nullopt, u"/tmp/"},
      {"", u"/tmp/"},
      {"/var/tmp", u"/var/tmp/"},
      {"/var/tmp/", u"/var/tmp/"},
      {"/srv/t\xc3\xa9mp", u"/srv/t\u00e9mp/"},
  };
  for (const auto& row : cases) {
    const testing::ScopedEnv tmpdir("TMPDIR", row.tmpdir ? row.tmpdir->c_str() : nullptr);
    EXPECT_EQ(TempPath(), row.folder) << row.tmpdir.value_or("(unset)");
  }
}

TEST(TemporaryFolder, ReportsTheLengthNeededWhenTheBufferIsTooSmall) {
  const testing::ScopedEnv tmpdir("TMPDIR", "/var/tmp");
  char16_t small[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(platform::GetTempPath(4, small), 10u);  // "/var/tmp/" and its NUL
  EXPECT_EQ(small[0], u'x');
}

TEST(TargetFileName, UsesTheTextAfterTheLastSlashBackslashOrColonInTheTargetOrTemporaryFolder) {
  testing::ScopedTempDir target;
  const std::string folder = target.path().string();
  const testing::ScopedEnv tmpdir("TMPDIR", "/var/tmp");
  std::ofstream(target.path() / "plain-file") << "x";
  const struct {
    std::string target_folder;
    const char16_t* client_file_name;
    std::string expected;
  } cases[] = {
      // Target folder with and without its delimiter: never doubled.
      {folder, u"setup.run", folder + "/setup.run"},
      {folder + "/", u"setup.run", folder + "/setup.run"},
      // Folder parts of the page's name are dropped, whichever separator they use.
      {folder, u"../../etc/passwd", folder + "/passwd"},
      {folder, u"C:\\Windows\\evil.exe", folder + "/evil.exe"},
      {folder, u"C:evil.exe", folder + "/evil.exe"},
      {folder, u"a/b\\c:d", folder + "/d"},
      {folder, u"dir/", folder + "/"},
      // No name at all: the folder itself.
      {folder, u"", folder + "/"},
      // A folder that does not exist, an empty one, or a file instead of a folder: the temporary folder.
      {folder + "/missing", u"setup.run", "/var/tmp/setup.run"},
      {"", u"x\\setup.run", "/var/tmp/setup.run"},
      {folder + "/plain-file", u"setup.run", "/var/tmp/setup.run"},
      {"", u"", "/var/tmp/"},
  };
  for (const auto& row : cases) {
    TwuWebUpdate c;
    c.SetTargetFolder(FromUtf8(row.target_folder));
    TwuWebUpdateAccess::ClientFileName(c) = row.client_file_name;
    EXPECT_EQ(ToUtf8(TwuWebUpdateAccess::GetTargetFileName(c)), row.expected)
        << row.target_folder << " + " << ToUtf8(row.client_file_name);
  }
}

}  // namespace
}  // namespace wu
