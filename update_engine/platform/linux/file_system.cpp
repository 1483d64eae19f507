/*
 * Answers existence questions about paths through stat and lstat, and names the temporary folder
 * from TMPDIR or /tmp. Paths travel as UTF-16 text and are converted to UTF-8 for each system
 * call.
 */
#include "update_engine/platform/file_system.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "update_engine/text/utf.h"

namespace wu::platform {
namespace {

// Follows links, so a link reports on its target; an empty path is never looked up.
bool StatPath(const Text& path, struct stat& info) {
  if (path.empty()) return false;
  return ::stat(ToUtf8(path).c_str(), &info) == 0;
}

}  // namespace

bool DirectoryExists(const Text& Path) {
  struct stat info {};
  return StatPath(Path, info) && S_ISDIR(info.st_mode);
}

bool FileExists(const Text& Path) {
  struct stat info {};
  if (Path.empty()) return false;
  // A dangling link still occupies the name, so it counts as an existing entry.
  if (::lstat(ToUtf8(Path).c_str(), &info) != 0) return false;
  // A link whose target exists is judged by that target, so a link to a folder is not a file.
  if (S_ISLNK(info.st_mode) && StatPath(Path, info)) return !S_ISDIR(info.st_mode);
  return !S_ISDIR(info.st_mode);
}

char16_t PathDelimiter() { return u'/'; }

std::uint32_t GetTempPath(std::uint32_t BufferLength, char16_t* Buffer) {
  const char* tmpdir = std::getenv("TMPDIR");
  Text folder = (tmpdir != nullptr && *tmpdir != '\0') ? FromUtf8(tmpdir) : Text(u"/tmp");
  if (folder.back() != u'/') folder.push_back(u'/');
  const auto needed = static_cast<std::uint32_t>(folder.size() + 1);
  // With TMPDIR unset the text is "/tmp/", so 6 is returned when the buffer is too small and 5
  // after copying.
  if (Buffer == nullptr || BufferLength < needed) return needed;
  std::copy(folder.begin(), folder.end(), Buffer);
  Buffer[folder.size()] = u'\0';
  return needed - 1;
}

}  // namespace wu::platform
