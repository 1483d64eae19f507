// Sets the HTTP layer's limits for one test and restores them when it ends.
#pragma once

#include <chrono>

#include "update_engine/platform/http_client.h"

namespace wu::testing {

class ScopedHttpLimits {
 public:
  ScopedHttpLimits(std::chrono::milliseconds connect_timeout, std::chrono::milliseconds stall_timeout)
      : saved_(platform::http_limits()) {
    platform::http_limits().connect_timeout = connect_timeout;
    platform::http_limits().stall_timeout = stall_timeout;
  }
  ~ScopedHttpLimits() { platform::http_limits() = saved_; }
  ScopedHttpLimits(const ScopedHttpLimits&) = delete;
  ScopedHttpLimits& operator=(const ScopedHttpLimits&) = delete;

 private:
  platform::HttpLimits saved_;
};

}  // namespace wu::testing
