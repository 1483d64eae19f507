/*
 * Checks the parsers for minisign public keys and signature files. A key line or a whole .pub file
 * yields a PublicKey, and a signature file yields a SignatureFile; each refusal comes back in the
 * same Parsed variant as an error string. Good inputs come from fixture files and the publisher
 * fixture key, and bad inputs are built by changing one line or one byte of them. The two Error
 * overloads turn a Parsed value into its message, or "(parsed)" on success, so every expectation
 * compares plain strings.
 */
#include "update_engine/authenticity/minisign_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/minisign_fixtures.h"
#include "update_engine/text/utf.h"

namespace wu::authenticity {
namespace {

using testing::Base64;
using testing::FixturePath;
using testing::Joined;
using testing::Lines;
using testing::ReadFileBytes;
using testing::Unbase64;

// Static, so the fixture key is converted to UTF-8 once for all tests.
const std::string& PublisherKeyLine() {
  static const std::string line = ToUtf8(testing::FixtureKey("publisher"));
  return line;
}

std::string Error(const Parsed<PublicKey>& parsed) {
  const auto* error = std::get_if<std::string>(&parsed);
  return error ? *error : "(parsed)";
}

std::string Error(const Parsed<SignatureFile>& parsed) {
  const auto* error = std::get_if<std::string>(&parsed);
  return error ? *error : "(parsed)";
}

TEST(MinisignPublicKey, ReadsTheKeyLineOfAPubFile) {
  // The id as the .pub file's own comment line shows it.
  for (const std::string& line :
       {PublisherKeyLine(), "  " + PublisherKeyLine() + "\r\n", "\t" + PublisherKeyLine()}) {
    const Parsed<PublicKey> key = ParsePublicKey(line);
    ASSERT_TRUE(std::holds_alternative<PublicKey>(key)) << Error(key);
    EXPECT_EQ(KeyIdText(std::get<PublicKey>(key).key_id), "E48CD9BA871AFF06");
  }
  const Parsed<PublicKey> whole = ParsePublicKeyFile(ReadFileBytes(FixturePath("minisign/publisher.pub")));
  ASSERT_TRUE(std::holds_alternative<PublicKey>(whole)) << Error(whole);
  // The whole .pub file and the bare key line give the same key bytes.
  EXPECT_EQ(std::get<PublicKey>(whole).key, std::get<PublicKey>(ParsePublicKey(PublisherKeyLine())).key);
}

TEST(MinisignPublicKey, RefusesMalformedKeys) {
  const std::string key = PublisherKeyLine();
  std::string other_algorithm = Unbase64(key);
  // Changing the second decoded byte gives "not an Ed25519 key", so that byte is checked as part
  // of the algorithm.
  other_algorithm[1] = 'D';
  // Truncated text, extra text, a bad character, missing padding, an inner space and 41 decoded
  // bytes all give the same base64 error. Only well-formed key bytes with another algorithm get
  // their own message.
  const struct {
    std::string line;
    std::string error;
  } cases[] = {
      {"", "empty key"},
      {"   \r\n", "empty key"},
      {"untrusted comment: minisign public key E48CD9BA871AFF06", "a comment line, not a key"},
      {key.substr(0, key.size() - 4), "not the base64 text of a minisign public key"},
      {key + "AAAA", "not the base64 text of a minisign public key"},
      {key.substr(0, 10) + "*" + key.substr(11), "not the base64 text of a minisign public key"},
      {key.substr(0, key.size() - 1), "not the base64 text of a minisign public key"},  // padding missing
      {key.substr(0, 20) + " " + key.substr(20), "not the base64 text of a minisign public key"},
      {Base64(Unbase64(key).substr(0, 41)), "not the base64 text of a minisign public key"},
      {Base64(other_algorithm), "not an Ed25519 key"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Error(ParsePublicKey(c.line)), c.error) << "line: " << c.line;
  }
}

// The comment line is skipped. Zero key lines fail, and so do two, even when the two are
// identical.
TEST(MinisignPublicKey, PubFileNeedsExactlyOneKeyLine) {
  const std::string comment = "untrusted comment: minisign public key E48CD9BA871AFF06\n";
  EXPECT_EQ(Error(ParsePublicKeyFile(comment)), "no key line");
  EXPECT_EQ(Error(ParsePublicKeyFile("")), "no key line");
  EXPECT_EQ(Error(ParsePublicKeyFile(comment + PublisherKeyLine() + "\n" + PublisherKeyLine() + "\n")),
            "more than one key line");
  // A lone key line with no comment and no line end is a valid file.
  EXPECT_EQ(Error(ParsePublicKeyFile(PublisherKeyLine())), "(parsed)");
}

TEST(MinisignSignatureFile, ReadsBothFormsAsMinisignWritesThem) {
  const struct {
    const char* file;
    SignatureAlgorithm algorithm;
    const char* trusted_comment;
  } cases[] = {
      {"minisign/update.sh.minisig", SignatureAlgorithm::kPrehashed, "test update 1.0"},
      {"minisign/update.sh.legacy.minisig", SignatureAlgorithm::kLegacy, "test update 1.0 (legacy)"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = Lines(ReadFileBytes(FixturePath(c.file)));
    // As written, with CR LF endings, without the last line end, with blank lines after it.
    for (const std::string& text :
         {Joined(lines), Joined(lines, "\r\n"), Joined(lines).substr(0, Joined(lines).size() - 1),
          Joined(lines) + "\n \r\n\n"}) {
      const Parsed<SignatureFile> parsed = ParseSignatureFile(text);
      ASSERT_TRUE(std::holds_alternative<SignatureFile>(parsed)) << c.file << ": " << Error(parsed);
      const SignatureFile& signature = std::get<SignatureFile>(parsed);
      EXPECT_EQ(signature.algorithm, c.algorithm) << c.file;
      EXPECT_EQ(KeyIdText(signature.key_id), "E48CD9BA871AFF06") << c.file;
      EXPECT_EQ(signature.trusted_comment, c.trusted_comment) << c.file;
      // lines[3] is the fourth line, the base64 of the global signature, and the parsed bytes must
      // encode back to exactly that text.
      EXPECT_EQ(Base64(std::string(signature.global_signature.begin(), signature.global_signature.end())),
                lines[3]);
    }
  }
}

TEST(MinisignSignatureFile, RefusesMalformedFiles) {
  const std::vector<std::string> good = Lines(ReadFileBytes(FixturePath("minisign/update.sh.minisig")));
  // Copies the good file with one line replaced.
  auto with_line = [&](std::size_t index, const std::string& line) {
    std::vector<std::string> lines = good;
    lines[index] = line;
    return Joined(lines);
  };
  const std::string signature_bytes = Unbase64(good[1]);
  std::string unknown_algorithm = signature_bytes;
  // Changing the second decoded signature byte gives "unknown signature algorithm", unlike the
  // other signature-line errors.
  unknown_algorithm[1] = 'X';

  // Lines are checked in order, and the first failing line decides the error. That is why 4000
  // empty lines and the NUL-filled text report the first line.
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "fewer than four lines"},
      {Joined({good[0], good[1], good[2]}), "fewer than four lines"},
      {Joined(good) + "untrusted comment: another\n", "text after the last line"},
      {with_line(0, "comment: " + good[0].substr(19)), "first line is not an untrusted comment"},
      {with_line(0, ""), "first line is not an untrusted comment"},
      {with_line(2, "Trusted comment: test update 1.0"), "third line is not a trusted comment"},
      {with_line(2, "trusted comment:test update 1.0"), "third line is not a trusted comment"},
      {with_line(1, ""), "signature line is not the base64 text of a signature"},
      {with_line(1, good[1] + " "), "signature line is not the base64 text of a signature"},
      {with_line(1, good[1].substr(0, 50)), "signature line is not the base64 text of a signature"},
      {with_line(1, good[3]), "signature line is not the base64 text of a signature"},
      {with_line(1, "$(rm -rf /)"), "signature line is not the base64 text of a signature"},
      {with_line(1, Base64(unknown_algorithm)), "unknown signature algorithm"},
      {with_line(3, good[1]), "last line is not the base64 text of a trusted comment signature"},
      {with_line(3, good[3].substr(4)), "last line is not the base64 text of a trusted comment signature"},
      {with_line(3, ""), "last line is not the base64 text of a trusted comment signature"},
      {std::string(4000, '\n'), "first line is not an untrusted comment"},
      {std::string("\0\0\0\0\n\n\n\n", 8), "first line is not an untrusted comment"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Error(ParseSignatureFile(c.text)), c.error) << "file:\n" << c.text;
  }
}

}  // namespace
}  // namespace wu::authenticity
