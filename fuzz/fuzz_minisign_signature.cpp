// Reader of a minisign signature file (.minisig).
#include <cstdlib>
#include <variant>

#include "fuzz/fuzz_input.h"
#include "update_engine/authenticity/minisign_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wu::authenticity;
  const std::string_view bytes = wu::fuzz::Bytes(data, size);
  const Parsed<SignatureFile> parsed = ParseSignatureFile(bytes);
  if (const auto* file = std::get_if<SignatureFile>(&parsed)) {
    // The trusted comment is a piece of the input's third line.
    if (bytes.find(file->trusted_comment) == std::string_view::npos) std::abort();
    if (file->trusted_comment.find('\n') != std::string::npos) std::abort();
  } else if (std::get<std::string>(parsed).empty()) {
    std::abort();
  }
  return 0;
}
