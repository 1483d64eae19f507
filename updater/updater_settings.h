// What a vendor fixes when building the updater: where the update information page is, the
// port of the web server and the publishers whose signed updates may be started.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace updater {

struct TUpdaterSettings {
  std::u16string InfoPageURL;
  std::uint32_t HTTPPort = 80;
  // Minisign public keys (base64 lines); without any, no downloaded update is started.
  std::vector<std::u16string> TrustedKeys;
  // Delay between the window's first activation and the check.
  std::chrono::milliseconds CheckDelay{3000};
};

}  // namespace updater
