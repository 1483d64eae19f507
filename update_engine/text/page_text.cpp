#include "update_engine/text/page_text.h"

#include <optional>

#include "update_engine/text/text_lines.h"
#include "update_engine/text/utf.h"

namespace wu {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Characters of the bytes 0x80 to 0x9F; every other byte is the character of the same value.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

}  // namespace

Text DecodeWindows1252(std::string_view bytes) {
  Text text(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    text[i] = (byte >= 0x80 && byte <= 0x9F) ? kWindows1252High[byte - 0x80] : char16_t{byte};
  }
  return text;
}

Text DecodePageText(std::string_view bytes) {
  std::optional<Text> text = DecodeUtf8(bytes);
  if (!text) return DecodeWindows1252(bytes);
  if (!text->empty() && text->front() == u'\xFEFF') text->erase(0, 1);
  return std::move(*text);
}

TextLines PageLines(std::string_view bytes) {
  // The whole body decides the code page, also the bytes after a NUL that no line shows.
  const bool utf8 = IsUtf8(bytes);
  if (utf8 && bytes.starts_with(kUtf8ByteOrderMark)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  TextLines lines;
  ForEachLine(bytes, [&](std::string_view line) {
    // Lines end at ASCII bytes, so a line of valid UTF-8 text is valid UTF-8 by itself.
    lines.push_back(utf8 ? *DecodeUtf8(line) : DecodeWindows1252(line));
  });
  return lines;
}

}  // namespace wu
