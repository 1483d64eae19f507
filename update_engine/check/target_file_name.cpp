// Default full path of the update file: the target folder, or the user's temporary folder,
// followed by the page's file name used as a bare name.
#include <vector>

#include "update_engine/model/wu_web_update.h"
#include "update_engine/platform/file_system.h"

namespace wu {
namespace {

// Only the text after the last "/", "\" or ":" counts, on every platform.
Text BareFileName(const Text& name) {
  const std::size_t last = name.find_last_of(u"/\\:");
  return last == Text::npos ? name : name.substr(last + 1);
}

Text TemporaryFolder() {
  const std::uint32_t needed = platform::GetTempPath(0, nullptr);
  if (needed == 0) return Text();
  std::vector<char16_t> buffer(needed);
  if (platform::GetTempPath(needed, buffer.data()) == 0) return Text();
  Text folder(buffer.data(), buffer.size());
  const std::size_t nul = folder.find(u'\0');
  if (nul != Text::npos) folder.resize(nul);
  return folder;
}

}  // namespace

Text TwuWebUpdate::GetTargetFileName() {
  const Text name = BareFileName(FClientFileName);
  if (!FTargetFolder.empty() && platform::DirectoryExists(FTargetFolder)) {
    Text folder = FTargetFolder;
    if (folder.back() != platform::PathDelimiter()) folder.push_back(platform::PathDelimiter());
    return folder + name;
  }
  const Text temp = TemporaryFolder();
  return temp.empty() ? Text() : temp + name;
}

}  // namespace wu
