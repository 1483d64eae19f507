// Turning a fuzzer's bytes into the component's texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "update_engine/model/wu_types.h"
#include "update_engine/text/page_text.h"

namespace wu::fuzz {

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The text a page of these bytes would give: every byte sequence maps to some text, and valid
// UTF-8 reaches characters beyond Latin-1.
inline Text TextOf(std::string_view bytes) { return DecodePageText(bytes); }

// Two texts from one input, split at its first NUL byte (the second is empty without one).
inline std::pair<Text, Text> TwoTexts(std::string_view bytes) {
  const std::size_t nul = bytes.find('\0');
  if (nul == std::string_view::npos) return {TextOf(bytes), Text()};
  return {TextOf(bytes.substr(0, nul)), TextOf(bytes.substr(nul + 1))};
}

}  // namespace wu::fuzz
