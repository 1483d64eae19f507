// Checks a file's minisign signature with the component's own verifier, the way the check does
// before a start: bench_verify FILE PUBLIC_KEY_FILE, the signature being FILE.minisig.
// Exit status 0 when the signature is valid, 1 when it is not, 64 on a usage error.
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "update_engine/authenticity/update_file_check.h"
#include "update_engine/text/utf.h"

namespace {

std::optional<std::string> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The base64 key line of a .pub file.
std::optional<std::string> KeyLine(const std::string& contents) {
  std::istringstream lines(contents);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && !line.starts_with("untrusted comment:")) return line;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::cerr << "usage: bench_verify FILE PUBLIC_KEY_FILE\n";
    return 64;
  }
  const std::string file = argv[1];
  const std::optional<std::string> public_key_file = ReadWhole(argv[2]);
  const std::optional<std::string> key = public_key_file ? KeyLine(*public_key_file) : std::nullopt;
  if (!key) {
    std::cerr << "bench_verify: no public key in " << argv[2] << "\n";
    return 64;
  }
  const wu::authenticity::Verdict verdict = wu::authenticity::VerifyFileSignature(
      wu::FromUtf8(file), ReadWhole(file + ".minisig"), {wu::FromUtf8(*key)});
  if (!verdict.valid) {
    std::cerr << "bench_verify: " << verdict.reason << "\n";
    return 1;
  }
  return 0;
}
