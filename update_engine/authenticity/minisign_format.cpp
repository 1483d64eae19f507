/*
 * Parses the two minisign text forms into fixed-size byte arrays. Each base64 line is decoded with
 * libsodium to an exact length, then sliced into a two-byte algorithm tag, an eight-byte key id
 * and the key or signature. SplitLines and Trim let files with LF or CR LF line ends parse alike.
 * Failures return a short reason in the Parsed variant rather than throwing.
 */
#include "update_engine/authenticity/minisign_format.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace wu::authenticity {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::size_t kAlgorithmSize = 2;
// A key line decodes to 2 + 8 + 32 = 42 bytes, a signature line to 2 + 8 + 64 = 74.
constexpr std::size_t kKeyLineSize = kAlgorithmSize + sizeof(KeyId) + 32;
constexpr std::size_t kSignatureLineSize = kAlgorithmSize + sizeof(KeyId) + 64;

// Strict standard base64 with padding; the whole text must decode to exactly Size bytes.
std::optional<std::vector<unsigned char>> DecodeBase64(std::string_view text, std::size_t size) {
  std::vector<unsigned char> bytes(size);
  std::size_t decoded = 0;
  const char* end = nullptr;
  // Rejects empty text, text with characters left after the base64, and text that decodes to fewer
  // bytes than size.
  if (text.empty() ||
      sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &decoded, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size() || decoded != size) {
    return std::nullopt;
  }
  return bytes;
}

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // For "  ab\r\n", first is 2 and the last non-blank is 3, giving substr(2, 2) = "ab"; all-blank
  // text gives an empty view.
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Lines ending with LF or CR LF; a final line without an ending counts too.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // For "a\n" the loop stops once text is empty, giving one line; "\n\n" gives two empty lines.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

template <std::size_t N>
void CopyInto(std::array<unsigned char, N>& into, const std::vector<unsigned char>& from, std::size_t at) {
  // Precondition: from holds at least at + N bytes, which the exact sizes from DecodeBase64 ensure
  // for every caller.
  std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(at), N, into.begin());
}

bool IsBlank(std::string_view line) { return Trim(line).empty(); }

}  // namespace

Parsed<PublicKey> ParsePublicKey(std::string_view line) {
  line = Trim(line);
  if (line.empty()) return std::string("empty key");
  // Tested before decoding so a pasted comment line gets its own reason.
  if (line.starts_with("untrusted comment:")) return std::string("a comment line, not a key");
  const auto bytes = DecodeBase64(line, kKeyLineSize);
  if (!bytes) return std::string("not the base64 text of a minisign public key");
  if ((*bytes)[0] != 'E' || (*bytes)[1] != 'd') return std::string("not an Ed25519 key");
  PublicKey key;
  CopyInto(key.key_id, *bytes, kAlgorithmSize);
  CopyInto(key.key, *bytes, kAlgorithmSize + sizeof(KeyId));
  return key;
}

Parsed<PublicKey> ParsePublicKeyFile(std::string_view contents) {
  std::vector<std::string_view> keys;
  for (std::string_view line : SplitLines(contents)) {
    // Blank and comment lines are skipped; exactly one remaining line must be the key.
    if (!IsBlank(line) && !line.starts_with("untrusted comment:")) keys.push_back(line);
  }
  if (keys.empty()) return std::string("no key line");
  if (keys.size() > 1) return std::string("more than one key line");
  return ParsePublicKey(keys.front());
}

Parsed<SignatureFile> ParseSignatureFile(std::string_view contents) {
  const std::vector<std::string_view> lines = SplitLines(contents);
  if (lines.size() < 4) return std::string("fewer than four lines");
  // A final line ending adds no extra line, so only further non-blank lines are rejected here.
  if (!std::all_of(lines.begin() + 4, lines.end(), IsBlank)) return std::string("text after the last line");
  if (!lines[0].starts_with(kUntrustedPrefix)) return std::string("first line is not an untrusted comment");
  if (!lines[2].starts_with(kTrustedPrefix)) return std::string("third line is not a trusted comment");

  const auto signature = DecodeBase64(lines[1], kSignatureLineSize);
  if (!signature) return std::string("signature line is not the base64 text of a signature");
  SignatureFile file;
  const std::string_view algorithm(reinterpret_cast<const char*>(signature->data()), kAlgorithmSize);
  // "ED" marks the prehashed form and "Ed" the legacy one; any other tag is refused.
  if (algorithm == "ED") {
    file.algorithm = SignatureAlgorithm::kPrehashed;
  } else if (algorithm == "Ed") {
    file.algorithm = SignatureAlgorithm::kLegacy;
  } else {
    return std::string("unknown signature algorithm");
  }
  CopyInto(file.key_id, *signature, kAlgorithmSize);
  CopyInto(file.signature, *signature, kAlgorithmSize + sizeof(KeyId));

  const auto global = DecodeBase64(lines[3], file.global_signature.size());
  if (!global) return std::string("last line is not the base64 text of a trusted comment signature");
  CopyInto(file.global_signature, *global, 0);
  // Kept untrimmed, with any CR already removed by SplitLines, because the global signature covers
  // exactly these bytes.
  file.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  return file;
}

std::string KeyIdText(const KeyId& id) {
  std::string text;
  // Bytes are read from last to first, so an id 01 02 03 04 05 06 07 08 prints as
  // "0807060504030201".
  for (auto byte = id.rbegin(); byte != id.rend(); ++byte) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", *byte);
    text += digits;
  }
  return text;
}

}  // namespace wu::authenticity
