// The two texts of a minisign signature scheme that the updater reads: a publisher's public key
// (the base64 line of a .pub file) and a signature file (.minisig). Parsing only: no
// cryptography happens here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace wu::authenticity {

using KeyId = std::array<unsigned char, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<unsigned char, 32> key{};  // Ed25519
};

enum class SignatureAlgorithm {
  kLegacy,     // "Ed": Ed25519 over the file itself
  kPrehashed,  // "ED": Ed25519 over the file's BLAKE2b-512 hash
};

struct SignatureFile {
  SignatureAlgorithm algorithm = SignatureAlgorithm::kPrehashed;
  KeyId key_id{};
  std::array<unsigned char, 64> signature{};
  // The text after "trusted comment: ", covered by the global signature.
  std::string trusted_comment;
  // Ed25519 over signature || trusted_comment.
  std::array<unsigned char, 64> global_signature{};
};

// A parse yields the value or a short English reason why the text is not one.
template <typename T>
using Parsed = std::variant<T, std::string>;

// One public key line. Blanks and line ends around it are ignored; an "untrusted comment:"
// line is not a key.
Parsed<PublicKey> ParsePublicKey(std::string_view line);

// The key line of a whole .pub file: the comment line followed by the key line.
Parsed<PublicKey> ParsePublicKeyFile(std::string_view contents);

// A whole signature file: four lines, each ending with LF or CR LF (the last may lack it),
// and nothing after them but blank lines.
Parsed<SignatureFile> ParseSignatureFile(std::string_view contents);

// A key id as minisign's own messages and .pub comments show it: 16 upper-case hex digits of
// the id read as a little-endian number.
std::string KeyIdText(const KeyId& id);

}  // namespace wu::authenticity
