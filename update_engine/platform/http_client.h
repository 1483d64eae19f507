// The HTTP layer under the transfer, shaped like the platform's Internet functions: open a root
// handle, connect to a host and port, open a request, send it, query the Content-Length as text,
// read the body block by block, close. Handles close when their owner releases them.
// A backend per platform implements these functions (platform/linux: libcurl).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "update_engine/model/wu_types.h"

namespace wu::platform {

class InternetSession {
 public:
  virtual ~InternetSession() = default;
};

class InternetConnection {
 public:
  virtual ~InternetConnection() = default;
};

class HttpRequest {
 public:
  virtual ~HttpRequest() = default;
};

// Limits that keep a transfer from hanging; process-wide so tests can shorten them.
struct HttpLimits {
  std::chrono::milliseconds connect_timeout{30000};  // connection not made in time: fails
  std::chrono::milliseconds stall_timeout{30000};    // no body byte for this long: the body ends
};
HttpLimits& http_limits();

// Root handle; Agent is the User-Agent of every request made through it. Uses the proxy
// configured for the process (the standard proxy environment variables).
std::unique_ptr<InternetSession> InternetOpen(const Text& Agent);

// Connection to Host at Port. The user name and password are offered to the server as
// credentials when the user name is not empty.
std::unique_ptr<InternetConnection> InternetConnect(InternetSession& Session, const Text& Host,
                                                    std::uint16_t Port, const Text& UserName,
                                                    const Text& Password);

// Request for one HTTP/1.0 GET of Object (the path) with "Accept: */*", no Referer, and, with
// Reload, nothing served from a cache.
std::unique_ptr<HttpRequest> HttpOpenRequest(InternetConnection& Connection, const Text& Verb,
                                             const Text& Object, const Text& Version,
                                             const Text& AcceptType, bool Reload);

// Sends the request and waits for the response headers. A host that does not resolve or cannot
// be used as a host name, a refused connection or a failed send all show later as a missing
// Content-Length and an empty body.
bool HttpSendRequest(HttpRequest& Request);

// Copies the Content-Length header's value, as NUL-terminated UTF-16 text, into Buffer of
// BufferLength bytes. False when the header is missing or its text does not fit.
bool HttpQueryContentLength(HttpRequest& Request, char16_t* Buffer, std::uint32_t& BufferLength);

// Reads up to ToRead body bytes into Buffer; Read receives the count. A count of 0 or a false
// result ends the body.
bool InternetReadFile(HttpRequest& Request, void* Buffer, std::uint32_t ToRead, std::uint32_t& Read);

}  // namespace wu::platform
