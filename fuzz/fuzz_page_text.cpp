// Page bytes to text: strict UTF-8, the lenient reading and the single-byte fallback.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "update_engine/text/page_text.h"
#include "update_engine/text/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = wu::fuzz::Bytes(data, size);
  if (wu::DecodeWindows1252(bytes).size() != bytes.size()) std::abort();
  const wu::Text page = wu::DecodePageText(bytes);
  if (page.size() > bytes.size()) std::abort();

  const std::optional<wu::Text> strict = wu::DecodeUtf8(bytes);
  const wu::Text lenient = wu::FromUtf8(bytes);
  if (strict) {
    // Valid UTF-8 reads the same either way and goes back to the same bytes.
    if (lenient != *strict || wu::ToUtf8(*strict) != bytes) std::abort();
  }
  // Whatever the lenient reading gives is valid UTF-16 and so valid UTF-8 on the way back.
  if (!wu::DecodeUtf8(wu::ToUtf8(lenient))) std::abort();
  return 0;
}
