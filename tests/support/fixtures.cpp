/*
 * Locates fixtures relative to the compile-time WU_FIXTURE_DIR and reads or writes whole files in
 * binary mode, so the bytes stay exactly as stored. AwaitFile polls for files that another process
 * produces. RecordedArguments combines that wait with SplitAtNul to read back what the recording
 * update script was started with.
 */
#include "tests/support/fixtures.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace wu::testing {

std::filesystem::path FixturePath(std::string_view relative) {
  return std::filesystem::path(WU_FIXTURE_DIR) / std::filesystem::path(relative);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Checking the flush catches a failed open as well as a failed write, since both leave the
  // stream failed.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

bool AwaitFile(const std::filesystem::path& path, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Existence is checked every 20 ms; a zero limit still checks once.
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::optional<std::vector<std::string>> RecordedArguments(const std::filesystem::path& script) {
  const std::filesystem::path args = script.string() + ".args";
  // Only .args is awaited because the script writes it last, so by then its other files are
  // already written.
  if (!AwaitFile(args)) return std::nullopt;
  return SplitAtNul(ReadFileBytes(args));
}

// Each NUL ends an item, and bytes after the last NUL are dropped. For example, "a\0b\0" gives
// {"a","b"}, "a\0\0" gives {"a",""}, and text without a NUL gives no items.
std::vector<std::string> SplitAtNul(const std::string& bytes) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
    items.push_back(bytes.substr(start, end - start));
  }
  return items;
}

}  // namespace wu::testing
