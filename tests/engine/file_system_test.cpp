// The existence tests under the check: a folder is not a file, and a link occupies its name.
#include "update_engine/platform/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/scoped_temp_dir.h"
#include "update_engine/text/utf.h"

namespace wu {
namespace {

TEST(FileSystem, FileAndFolderExistenceTests) {
  testing::ScopedTempDir dir;
  const std::filesystem::path root = dir.path();
  std::ofstream(root / "file") << "x";
  std::filesystem::create_directory(root / "folder");
  std::filesystem::create_symlink(root / "file", root / "link-to-file");
  std::filesystem::create_symlink(root / "folder", root / "link-to-folder");
  std::filesystem::create_symlink(root / "nowhere", root / "dangling");

  const struct {
    std::string name;
    bool file;
    bool folder;
  } cases[] = {
      {"file", true, false},
      {"folder", false, true},
      {"folder/", false, true},
      {"link-to-file", true, false},
      {"link-to-folder", false, true},
      {"dangling", true, false},  // the name is taken, though nothing is behind it
      {"missing", false, false},
  };
  for (const auto& row : cases) {
    const Text path = FromUtf8((root / row.name).string());
    EXPECT_EQ(platform::FileExists(path), row.file) << row.name;
    EXPECT_EQ(platform::DirectoryExists(path), row.folder) << row.name;
  }
  EXPECT_FALSE(platform::FileExists(u""));
  EXPECT_FALSE(platform::DirectoryExists(u""));
}

}  // namespace
}  // namespace wu
