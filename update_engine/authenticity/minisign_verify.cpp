/*
 * Checks a parsed minisign signature against trusted keys. Keys whose id matches the signature's
 * become candidates; the signed message is then built, either a BLAKE2b-512 hash streamed in 1 MiB
 * blocks or the whole file for the legacy form, capped at kLegacyMaxSize. Each candidate tries the
 * file signature, then the global signature over signature plus trusted comment. Read errors and
 * the size cap become failing verdicts; only a libsodium start-up failure throws.
 */
#include "update_engine/authenticity/minisign_verify.h"

#include <sodium.h>

#include <stdexcept>
#include <system_error>

namespace wu::authenticity {
namespace {

// Large reads keep the hash, not the system calls, the cost of checking a big file.
constexpr std::size_t kReadBlock = std::size_t{1} << 20;
// Used both for the size test before reading and when the content grows past the cap while read.
constexpr char kLegacyTooLarge[] =
    "file too large for a legacy signature (over 1 GiB); sign it in the prehashed form";

void InitSodium() {
  // Picks the fastest implementations for this processor; safe to call more than once.
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
}

// Calls Consume for every block of the content, in order.
template <typename Consumer>
void ReadAll(const SignedContent& content, Consumer&& consume) {
  std::vector<unsigned char> block(kReadBlock);
  std::uint64_t offset = 0;
  for (;;) {
    // Offset advances by what was read, so short reads are fine; a read of 0 ends the loop.
    const std::size_t got = content.ReadAt(offset, block);
    if (got == 0) return;
    consume(std::span<const unsigned char>(block.data(), got));
    offset += got;
  }
}

std::vector<unsigned char> Blake2b512(const SignedContent& content) {
  crypto_generichash_state state;
  // crypto_generichash_BYTES_MAX is 64 bytes, the 512-bit output, and the hash is unkeyed.
  std::vector<unsigned char> hash(crypto_generichash_BYTES_MAX);
  crypto_generichash_init(&state, nullptr, 0, hash.size());
  ReadAll(content, [&](std::span<const unsigned char> bytes) {
    crypto_generichash_update(&state, bytes.data(), bytes.size());
  });
  crypto_generichash_final(&state, hash.data(), hash.size());
  return hash;
}

std::vector<unsigned char> WholeContent(const SignedContent& content) {
  std::vector<unsigned char> bytes;
  // Size was already checked against kLegacyMaxSize by VerifySignature, so this reserve is at most
  // 1 GiB.
  bytes.reserve(static_cast<std::size_t>(content.Size()));
  ReadAll(content, [&](std::span<const unsigned char> block) {
    // Guards against content longer than Size reported; VerifySignature turns this exception into
    // the too-large verdict.
    if (bytes.size() + block.size() > kLegacyMaxSize) throw std::length_error("grew past the legacy limit");
    bytes.insert(bytes.end(), block.begin(), block.end());
  });
  return bytes;
}

// What the file signature covers: the file's hash, or the file itself in the legacy form.
std::vector<unsigned char> SignedMessage(const SignatureFile& signature, const SignedContent& content) {
  if (signature.algorithm == SignatureAlgorithm::kPrehashed) return Blake2b512(content);
  return WholeContent(content);
}

bool VerifiesWith(const PublicKey& key, std::span<const unsigned char> signature,
                  std::span<const unsigned char> message) {
  return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key.key.data()) == 0;
}

bool GlobalSignatureVerifies(const PublicKey& key, const SignatureFile& signature) {
  std::vector<unsigned char> message(signature.signature.begin(), signature.signature.end());
  message.insert(message.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  return VerifiesWith(key, signature.global_signature, message);
}

}  // namespace

Verdict VerifySignature(const SignatureFile& signature, const std::vector<PublicKey>& trusted_keys,
                        const SignedContent& content) {
  if (trusted_keys.empty()) return Verdict::Fail("no trusted key");
  std::vector<const PublicKey*> candidates;
  for (const PublicKey& key : trusted_keys) {
    // Several trusted keys may share an id, so all of them are kept and tried.
    if (key.key_id == signature.key_id) candidates.push_back(&key);
  }
  if (candidates.empty()) {
    return Verdict::Fail("signature made with an untrusted key (key id " + KeyIdText(signature.key_id) + ")");
  }
  // Refused before any read so an oversized legacy file is never loaded.
  if (signature.algorithm == SignatureAlgorithm::kLegacy && content.Size() > kLegacyMaxSize) {
    return Verdict::Fail(kLegacyTooLarge);
  }

  // Must precede hashing and verification; its runtime_error is not caught here.
  InitSodium();
  std::vector<unsigned char> message;
  try {
    message = SignedMessage(signature, content);
  } catch (const std::system_error& error) {
    return Verdict::Fail(std::string("cannot read the file: ") + error.what());
  } catch (const std::length_error&) {
    return Verdict::Fail(kLegacyTooLarge);
  }

  // Records that some key verified the file, to tell a bad trusted comment from a bad file
  // signature.
  bool file_signed = false;
  for (const PublicKey* key : candidates) {
    if (!VerifiesWith(*key, signature.signature, message)) continue;
    file_signed = true;
    // Passes only when the same key verifies both signatures.
    if (GlobalSignatureVerifies(*key, signature)) return Verdict::Pass();
  }
  return Verdict::Fail(file_signed ? "trusted comment signature does not match"
                                   : "signature does not match the file");
}

}  // namespace wu::authenticity
