/*
 * Converts between UTF-16 text and UTF-8 bytes. DecodeOne checks and decodes one UTF-8 sequence
 * and is shared by the strict paths (IsUtf8, DecodeUtf8) and the lenient FromUtf8. AsciiRunEnd
 * lets the strict paths skip ASCII in eight-byte steps before handing the first non-ASCII byte to
 * DecodeOne. PutUtf16 and AppendUtf8 encode one code point in the target form.
 */
#include "update_engine/text/utf.h"

#include <cstdint>
#include <cstring>

namespace wu {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // For example, U+00E9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Writes the one or two UTF-16 code units of cp to out; returns how many.
std::size_t PutUtf16(char16_t* out, char32_t cp) {
  if (cp < 0x10000) {
    out[0] = static_cast<char16_t>(cp);
    return 1;
  }
  // For example, U+1F600 becomes 0xF600 here, then 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00.
  cp -= 0x10000;
  out[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
  out[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  return 2;
}

void AppendUtf16(Text& out, char32_t cp) {
  char16_t units[2];
  out.append(units, PutUtf16(units, cp));
}

// End of the run of ASCII bytes that starts at i, taken eight bytes at a time while it lasts:
// pages are mostly ASCII, and this keeps reading a large one cheap.
std::size_t AsciiRunEnd(std::string_view bytes, std::size_t i) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  for (std::uint64_t word = 0; i + sizeof word <= bytes.size(); i += sizeof word) {
    // memcpy reads the eight bytes without any alignment demand; a word with a high bit set stops
    // the fast loop, and the byte loop then finds the exact position.
    std::memcpy(&word, bytes.data() + i, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  while (i < bytes.size() && static_cast<std::uint8_t>(bytes[i]) < 0x80) ++i;
  return i;
}

// Decodes one UTF-8 sequence at bytes[i]; returns its length, or 0 when it is invalid.
std::size_t DecodeOne(std::string_view bytes, std::size_t i, char32_t& cp) {
  // The caller must ensure i < bytes.size().
  const auto b0 = static_cast<std::uint8_t>(bytes[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t length = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    length = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    // Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up cannot start a sequence.
    return 0;
  }
  if (i + length > bytes.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<std::uint8_t>(bytes[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // min rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  // Each code unit gives at least one byte, so the input size is a lower bound.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

bool IsUtf8(std::string_view bytes) {
  // Each pass skips the ASCII run that follows the previous sequence, so only non-ASCII bytes
  // reach DecodeOne.
  for (std::size_t i = AsciiRunEnd(bytes, 0); i < bytes.size(); i = AsciiRunEnd(bytes, i)) {
    char32_t cp = 0;
    const std::size_t length = DecodeOne(bytes, i, cp);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::optional<Text> DecodeUtf8(std::string_view bytes) {
  // No sequence gives more code units than it has bytes.
  Text out(bytes.size(), u'\0');
  char16_t* const begin = out.data();
  char16_t* next = begin;
  for (std::size_t i = 0; i < bytes.size();) {
    for (const std::size_t ascii_end = AsciiRunEnd(bytes, i); i < ascii_end; ++i) {
      *next++ = static_cast<char16_t>(bytes[i]);
    }
    if (i == bytes.size()) break;
    char32_t cp = 0;
    const std::size_t length = DecodeOne(bytes, i, cp);
    if (length == 0) return std::nullopt;
    // Two units come only from a four-byte sequence, so next never passes the bytes already read.
    next += PutUtf16(next, cp);
    i += length;
  }
  // The buffer was sized for the worst case and is cut to the units actually written.
  out.resize(static_cast<std::size_t>(next - begin));
  return out;
}

Text FromUtf8(std::string_view bytes) {
  Text out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t cp = 0;
    const std::size_t length = DecodeOne(bytes, i, cp);
    // Only one byte is skipped, so decoding resynchronises: E2 82 followed by A gives U+FFFD,
    // U+FFFD, A.
    if (length == 0) {
      out.push_back(kReplacement);
      ++i;
    } else {
      AppendUtf16(out, cp);
      i += length;
    }
  }
  return out;
}

}  // namespace wu
