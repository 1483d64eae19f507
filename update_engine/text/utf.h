// Conversions between the component's UTF-16 texts and UTF-8 bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "update_engine/model/wu_types.h"

namespace wu {

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
// Strict UTF-8 to UTF-16: nothing when the bytes are not valid UTF-8 (overlong forms,
// surrogates and values above U+10FFFF are invalid).
std::optional<Text> DecodeUtf8(std::string_view bytes);
// True when DecodeUtf8 would decode the bytes.
bool IsUtf8(std::string_view bytes);
// Lenient UTF-8 to UTF-16 for texts from trusted sources (arguments, files of our own):
// invalid sequences become U+FFFD.
Text FromUtf8(std::string_view bytes);

}  // namespace wu
