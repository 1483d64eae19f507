// Readers of a publisher's minisign public key: one key line, and a whole .pub file.
#include <cstdlib>
#include <variant>

#include "fuzz/fuzz_input.h"
#include "update_engine/authenticity/minisign_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wu::authenticity;
  const std::string_view bytes = wu::fuzz::Bytes(data, size);
  for (const Parsed<PublicKey>& parsed : {ParsePublicKey(bytes), ParsePublicKeyFile(bytes)}) {
    if (const auto* key = std::get_if<PublicKey>(&parsed)) {
      if (KeyIdText(key->key_id).size() != 16) std::abort();
    } else if (std::get<std::string>(parsed).empty()) {
      std::abort();  // a refusal always says why
    }
  }
  return 0;
}
