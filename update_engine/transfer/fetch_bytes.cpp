// A small resource fetched whole, without events and without touching the component's fields.
#include <array>
#include <string>

#include "update_engine/model/wu_web_update.h"
#include "update_engine/platform/http_client.h"
#include "update_engine/transfer/content_length.h"
#include "update_engine/transfer/internet_handles.h"

namespace wu {

// A failure of any kind gives nothing, and the partial body is never returned.
std::optional<std::string> TwuWebUpdate::FetchBytes(const Text& URL, std::size_t MaxBytes) {
  try {
    transfer::InternetHandles handles;
    SendTransferRequest(URL, FUserName, FPassword, handles);

    std::array<char16_t, 512> length_text{};
    std::uint32_t length = sizeof length_text;
    std::optional<std::int32_t> expected;
    if (platform::HttpQueryContentLength(*handles.request, length_text.data(), length)) {
      expected = transfer::ConvertContentLength(length_text.data());
      // A declared length that is negative, unreadable or above MaxBytes refuses the fetch before
      // any body is read.
      if (!expected || *expected < 0 || static_cast<std::uint64_t>(*expected) > MaxBytes) return std::nullopt;
    }

    std::string bytes;
    std::array<char, 16 * 1024> block;
    for (;;) {
      std::uint32_t read = 0;
      if (!platform::InternetReadFile(*handles.request, block.data(), block.size(), read))
        return std::nullopt;
      if (read == 0) break;
      // The check comes before appending, so the collected bytes never exceed MaxBytes.
      if (bytes.size() + read > MaxBytes) return std::nullopt;
      bytes.append(block.data(), read);
    }
    // With a length header the body must match it exactly; without one, only an empty body counts
    // as incomplete.
    const bool complete = expected ? bytes.size() == static_cast<std::size_t>(*expected) : !bytes.empty();
    if (!complete) return std::nullopt;
    return bytes;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace wu
