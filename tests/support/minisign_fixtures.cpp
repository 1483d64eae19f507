/*
 * Text helpers for taking the minisign fixtures apart and putting them back together. Lines and
 * Joined split and rebuild on LF, and Base64 and Unbase64 wrap libsodium's original-alphabet
 * coder. FixtureKey reads a public-key fixture and returns its key line as Text.
 */
#include "tests/support/minisign_fixtures.h"

#include <sodium.h>

#include <stdexcept>

#include "tests/support/fixtures.h"
#include "update_engine/text/utf.h"

namespace wu::testing {

// A final line without LF is kept, and a trailing LF adds no empty line: "a\nb" and "a\nb\n" both
// give {"a","b"}. CR characters stay in the lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string Joined(const std::vector<std::string>& lines, const std::string& ending) {
  std::string text;
  for (const std::string& line : lines) text += line + ending;
  return text;
}

std::string Base64(const std::string& bytes) {
  // The encoded length libsodium reports includes a terminating NUL, which is trimmed after
  // encoding.
  std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return text;
}

std::string Unbase64(const std::string& text) {
  // Decoded data is never longer than its text, so text.size() bytes are enough; the result is
  // then shrunk to the decoded size.
  std::string bytes(text.size(), '\0');
  std::size_t size = 0;
  // No characters are set to be ignored and no end pointer is passed, so whitespace or trailing
  // junk makes decoding fail and throw.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                        text.size(), nullptr, &size, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    throw std::invalid_argument("not base64: " + text);
  }
  bytes.resize(size);
  return bytes;
}

Text FixtureKey(const std::string& name) {
  // The key sits on the second line of the .pub file; at() throws when the file has fewer than two
  // lines.
  return FromUtf8(Lines(ReadFileBytes(FixturePath("minisign/" + name + ".pub"))).at(1));
}

}  // namespace wu::testing
