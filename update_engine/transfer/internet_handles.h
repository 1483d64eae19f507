// The three platform handles of one transfer, closed in the order the platform expects.
#pragma once

#include <memory>

#include "update_engine/platform/http_client.h"

namespace wu::transfer {

struct InternetHandles {
  InternetHandles() = default;
  ~InternetHandles() { CloseHandles(); }
  InternetHandles(const InternetHandles&) = delete;
  InternetHandles& operator=(const InternetHandles&) = delete;

  // Closes the request, then the connection, then the root handle; closed ones are skipped.
  void CloseHandles() {
    request.reset();
    connection.reset();
    root.reset();
  }

  std::unique_ptr<platform::InternetSession> root;
  std::unique_ptr<platform::InternetConnection> connection;
  std::unique_ptr<platform::HttpRequest> request;
};

}  // namespace wu::transfer
