// Text of a page from the bytes that were received for it.
#pragma once

#include <string_view>

#include "update_engine/model/wu_types.h"

namespace wu {

// The bytes as UTF-8 when they are valid UTF-8 (a leading byte order mark is dropped), otherwise
// as Windows-1252. Plain ASCII reads the same either way.
Text DecodePageText(std::string_view bytes);

// The lines of the page's text, as SplitLines(DecodePageText(bytes)) gives them, decoded line by
// line so that the whole text is never held beside its lines.
TextLines PageLines(std::string_view bytes);

// Windows-1252, one character per byte; the five bytes that code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same value.
Text DecodeWindows1252(std::string_view bytes);

}  // namespace wu
