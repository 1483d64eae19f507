/*
 * Checks the minisign verifier against signature fixtures. Each case parses a signature file,
 * gathers trusted public keys and hands VerifySignature a SignedContent, then compares the
 * verdict's validity and reason text. MemoryContent serves reads by offset from a string held in
 * memory. Classes inside the tests change one behaviour each: they report a size past the legacy
 * limit, throw on every read, or return short reads, so the verifier's size check, read error
 * handling and read loop can each be seen. Cases cover both the prehashed and legacy signature
 * forms, content that differs from what was signed, missing, untrusted or mismatched keys, and
 * edits to the trusted comment and global signature lines.
 */
#include "update_engine/authenticity/minisign_verify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/minisign_fixtures.h"
#include "update_engine/text/utf.h"

namespace wu::authenticity {
namespace {

using testing::FixtureKey;
using testing::FixturePath;
using testing::Joined;
using testing::Lines;
using testing::ReadFileBytes;

// Serves reads from a string held in memory; the content classes inside the tests derive from it
// or from SignedContent.
class MemoryContent : public SignedContent {
 public:
  explicit MemoryContent(std::string bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<unsigned char> into) const override {
    // An offset at or past the end returns 0 instead of indexing outside the string, and an empty
    // string returns 0 for every offset.
    if (offset >= bytes_.size()) return 0;
    // Copies the smaller of the span's size and what remains after offset: 10 bytes read at offset
    // 7 into an 8-byte span gives n = 3.
    const std::size_t n = std::min<std::size_t>(into.size(), bytes_.size() - offset);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), n, into.begin());
    return n;
  }

 private:
  std::string bytes_;
};

// std::get throws std::bad_variant_access when parsing yields anything other than a PublicKey, so
// a broken key fixture stops the test instead of producing a wrong verdict.
PublicKey Key(const std::string& name) {
  return std::get<PublicKey>(ParsePublicKey(ToUtf8(FixtureKey(name))));
}

// The same rule holds for signature text: a fixture or edited text that does not parse throws
// here, before VerifySignature is called.
SignatureFile Signature(const std::string& text) { return std::get<SignatureFile>(ParseSignatureFile(text)); }

std::string SignatureText(const char* fixture) { return ReadFileBytes(FixturePath(fixture)); }

// A signature file with one of its four lines replaced.
std::string WithLine(const char* fixture, std::size_t index, const std::string& line) {
  // lines.at throws std::out_of_range when the file has fewer lines than index requires.
  std::vector<std::string> lines = Lines(SignatureText(fixture));
  lines.at(index) = line;
  return Joined(lines);
}

TEST(MinisignVerify, VerdictsForSignedTamperedAndForeignFiles) {
  const std::string script = ReadFileBytes(FixturePath("minisign/update.sh"));
  std::string flipped = script;
  // Flipping the low bit of the middle byte keeps the length the same, so only the content differs
  // from what was signed.
  flipped[flipped.size() / 2] ^= 0x01;
  PublicKey same_id_other_key = Key("publisher");
  // Keeps the publisher's record but swaps in the other key's key material. The trusted id, other
  // key case therefore finds a key for the signature and then fails the signature check itself,
  // instead of reporting an untrusted key.
  same_id_other_key.key = Key("other").key;
  constexpr const char* kPrehashed = "minisign/update.sh.minisig";
  constexpr const char* kLegacy = "minisign/update.sh.legacy.minisig";

  // Index 2 of a signature file holds the trusted comment and index 3 the global signature, as the
  // edits below show. Replacing either line fails the trusted comment check. Changed content,
  // another file's signature, or a matching key id with other key material fails the file check
  // instead.
  const struct {
    const char* name;
    std::string signature;
    std::string content;
    std::vector<PublicKey> keys;
    std::string reason;  // empty: passes
  } cases[] = {
      {"prehashed", SignatureText(kPrehashed), script, {Key("publisher")}, ""},
      {"legacy", SignatureText(kLegacy), script, {Key("publisher")}, ""},
      {"empty file", SignatureText("minisign/empty.bin.minisig"), "", {Key("publisher")}, ""},
      {"among other keys", SignatureText(kPrehashed), script, {Key("other"), Key("publisher")}, ""},
      {"no trusted key", SignatureText(kPrehashed), script, {}, "no trusted key"},
      {"byte appended",
       SignatureText(kPrehashed),
       script + "\n",
       {Key("publisher")},
       "signature does not match the file"},
      {"byte changed, legacy",
       SignatureText(kLegacy),
       flipped,
       {Key("publisher")},
       "signature does not match the file"},
      {"truncated",
       SignatureText(kPrehashed),
       script.substr(0, script.size() - 1),
       {Key("publisher")},
       "signature does not match the file"},
      {"other file's signature",
       SignatureText("minisign/empty.bin.minisig"),
       script,
       {Key("publisher")},
       "signature does not match the file"},
      {"untrusted key",
       SignatureText(kPrehashed),
       script,
       {Key("other")},
       "signature made with an untrusted key (key id E48CD9BA871AFF06)"},
      {"trusted id, other key",
       SignatureText(kPrehashed),
       script,
       {same_id_other_key},
       "signature does not match the file"},
      {"trusted comment changed",
       WithLine(kPrehashed, 2, "trusted comment: test update 9.9"),
       script,
       {Key("publisher")},
       "trusted comment signature does not match"},
      {"trusted comment emptied, legacy",
       WithLine(kLegacy, 2, "trusted comment: "),
       script,
       {Key("publisher")},
       "trusted comment signature does not match"},
      {"global signature of another file",
       WithLine(kPrehashed, 3, Lines(SignatureText(kLegacy))[3]),
       script,
       {Key("publisher")},
       "trusted comment signature does not match"},
  };
  // valid must be true exactly when the expected reason is empty, and the reason is compared word
  // for word, so rewording a verifier message breaks these rows.
  for (const auto& c : cases) {
    const Verdict verdict = VerifySignature(Signature(c.signature), c.keys, MemoryContent(c.content));
    EXPECT_EQ(verdict.valid, c.reason.empty()) << c.name;
    EXPECT_EQ(verdict.reason, c.reason) << c.name;
  }
}

TEST(MinisignVerify, AFileLargerThanTheLegacyFormAllowsIsNotRead) {
  class HugeContent : public SignedContent {
   public:
    // One byte past kLegacyMaxSize, and ReadAt records a failure if it is called at all: the size
    // check must refuse the legacy form before any byte is read.
    std::uint64_t Size() const override { return kLegacyMaxSize + 1; }
    std::size_t ReadAt(std::uint64_t, std::span<unsigned char>) const override {
      ADD_FAILURE() << "read although too large";
      return 0;
    }
  };
  const Verdict verdict = VerifySignature(Signature(SignatureText("minisign/update.sh.legacy.minisig")),
                                          {Key("publisher")}, HugeContent());
  EXPECT_FALSE(verdict.valid);
  EXPECT_EQ(verdict.reason,
            "file too large for a legacy signature (over 1 GiB); sign it in the prehashed form");
}

TEST(MinisignVerify, AReadErrorFailsWithItsReason) {
  class FailingContent : public SignedContent {
   public:
    std::uint64_t Size() const override { return 100; }
    std::size_t ReadAt(std::uint64_t, std::span<unsigned char>) const override {
      // Every read throws from the first call on; the loop below checks both signature forms
      // against it.
      throw std::system_error(EIO, std::generic_category(), "read failed");
    }
  };
  for (const char* fixture : {"minisign/update.sh.minisig", "minisign/update.sh.legacy.minisig"}) {
    const Verdict verdict =
        VerifySignature(Signature(SignatureText(fixture)), {Key("publisher")}, FailingContent());
    EXPECT_FALSE(verdict.valid);
    // rfind with position 0 tests for a prefix: the reason must begin with this text, and whatever
    // follows it is left open.
    EXPECT_EQ(verdict.reason.rfind("cannot read the file: read failed", 0), 0u) << verdict.reason;
  }
}

// The content of the pattern fixtures' signatures: several read blocks and a short last one.
std::string Pattern() {
  // (3 << 20) + 123 gives 3,145,851 bytes. Each byte is (i * 31 + 7) % 251, which repeats every
  // 251 bytes, a period that no power-of-two block size is a multiple of, so a block taken from
  // the wrong offset changes the bytes checked.
  std::string bytes((std::size_t{3} << 20) + 123, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 31 + 7) % 251);
  return bytes;
}

TEST(MinisignVerify, ContentOfManyBlocksIsCoveredWhole) {
  // Reads that deliver less than asked must still be taken in order and whole.
  class Dribble : public MemoryContent {
   public:
    using MemoryContent::MemoryContent;
    // Caps each read at 100,000 bytes, so the 3,145,851-byte pattern needs at least 32 reads, the
    // last of 45,851 bytes. The verifier must keep reading and advance its offset by what each
    // call returned.
    std::size_t ReadAt(std::uint64_t offset, std::span<unsigned char> into) const override {
      return MemoryContent::ReadAt(offset, into.first(std::min<std::size_t>(into.size(), 100'000)));
    }
  };
  std::string late_change = Pattern();
  // The changed byte lies 100 bytes before the end, inside the short last block, so a verifier
  // that stopped early or dropped the tail would wrongly pass it.
  late_change[late_change.size() - 100] ^= 0x40;
  for (const char* fixture : {"minisign/pattern.bin.minisig", "minisign/pattern.bin.legacy.minisig"}) {
    const SignatureFile signature = Signature(SignatureText(fixture));
    EXPECT_TRUE(VerifySignature(signature, {Key("publisher")}, MemoryContent(Pattern())).valid) << fixture;
    EXPECT_TRUE(VerifySignature(signature, {Key("publisher")}, Dribble(Pattern())).valid) << fixture;
    EXPECT_EQ(VerifySignature(signature, {Key("publisher")}, MemoryContent(late_change)).reason,
              "signature does not match the file")
        << fixture;
  }
}

}  // namespace
}  // namespace wu::authenticity
