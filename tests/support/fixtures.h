// Files under tests/fixtures, and small file helpers for tests that use them.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace wu::testing {

std::filesystem::path FixturePath(std::string_view relative);
// The whole file as bytes; throws when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
// Writes bytes into a new or emptied file.
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);
// Waits for a file that another process makes; false when it has not appeared within limit.
bool AwaitFile(const std::filesystem::path& path, std::chrono::seconds limit = std::chrono::seconds(60));

}  // namespace wu::testing
