// The Content-Length value as the transfer takes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace wu::transfer {

// Converts the text of a Content-Length header to a 32-bit signed integer: leading blanks, an
// optional sign, then decimal digits, or hexadecimal digits after "$", "0x", "0X", "x" or "X".
// Nothing when any other character appears, no digit does, or the value leaves the 32-bit
// signed range.
std::optional<std::int32_t> ConvertContentLength(std::u16string_view text);

}  // namespace wu::transfer
