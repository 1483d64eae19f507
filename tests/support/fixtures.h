// Files under tests/fixtures, and small file helpers for tests that use them.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wu::testing {

std::filesystem::path FixturePath(std::string_view relative);
// The whole file as bytes; throws when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
// Writes bytes into a new or emptied file.
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);
// Waits for a file that another process makes; false when it has not appeared within limit.
bool AwaitFile(const std::filesystem::path& path, std::chrono::seconds limit = std::chrono::seconds(60));

// The recording test update (minisign/update.sh) writes, beside itself, SCRIPT.args (its
// arguments, each ended by a NUL byte; written last), SCRIPT.ids ("PID SID") and SCRIPT.fds
// (where its open descriptors lead, one per line).
// Its arguments, once it has run; nothing when it has not run within the limit.
std::optional<std::vector<std::string>> RecordedArguments(const std::filesystem::path& script);
// Bytes split after every NUL byte.
std::vector<std::string> SplitAtNul(const std::string& bytes);

}  // namespace wu::testing
