// Verification of a minisign signature with libsodium: the key id, the signature over the file
// (prehashed with BLAKE2b-512 or, in the legacy form, over the file itself) and the global
// signature over the trusted comment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "update_engine/authenticity/minisign_format.h"

namespace wu::authenticity {

// What a signature check found; the reason is a short English text when the file did not pass.
struct Verdict {
  bool valid = false;
  std::string reason;

  static Verdict Pass() { return {true, {}}; }
  static Verdict Fail(std::string reason) { return {false, std::move(reason)}; }
};

// The signed bytes, read from their start.
class SignedContent {
 public:
  virtual ~SignedContent() = default;
  virtual std::uint64_t Size() const = 0;
  // Reads up to into.size() bytes at offset; fewer only at the end, 0 past it.
  // Throws std::system_error when the bytes cannot be read.
  virtual std::size_t ReadAt(std::uint64_t offset, std::span<unsigned char> into) const = 0;
};

// The legacy form signs the file itself, which must then be held in memory whole.
constexpr std::uint64_t kLegacyMaxSize = std::uint64_t{1} << 30;

// Passes when a trusted key with the signature's key id verifies both the file's signature and
// the global signature over the trusted comment.
Verdict VerifySignature(const SignatureFile& signature, const std::vector<PublicKey>& trusted_keys,
                        const SignedContent& content);

}  // namespace wu::authenticity
