// The HTTP layer on libcurl. Opening the session and connecting only record what the request
// needs; the request itself is made and sent by HttpOpenRequest and HttpSendRequest.
#include <stdexcept>
#include <string>

#include "update_engine/platform/http_client.h"
#include "update_engine/platform/linux/curl_handles.h"
#include "update_engine/platform/linux/curl_request.h"
#include "update_engine/text/utf.h"

namespace wu::platform {
namespace {

// Keeps the agent already converted to UTF-8 and does no network work of its own.
class CurlSession : public InternetSession {
 public:
  explicit CurlSession(std::string agent) : agent(std::move(agent)) {}
  const std::string agent;
};

// Copies the agent out of the session, so a connection does not depend on its session staying
// alive; it also stores the target and credentials for each request it opens.
class CurlConnection : public InternetConnection {
 public:
  CurlConnection(const CurlSession& session, std::string host, std::uint16_t port, std::string user_name,
                 std::string password)
      : agent(session.agent),
        host(std::move(host)),
        port(port),
        user_name(std::move(user_name)),
        password(std::move(password)) {}
  const std::string agent;
  const std::string host;
  const std::uint16_t port;
  const std::string user_name;
  const std::string password;
};

// Each handle arrives as its platform base type; the dynamic_cast rejects one made by another
// backend with an exception instead of misreading it.
template <typename Concrete, typename Base>
Concrete& As(Base& handle) {
  auto* concrete = dynamic_cast<Concrete*>(&handle);
  if (concrete == nullptr) throw std::invalid_argument("handle of another HTTP backend");
  return *concrete;
}

}  // namespace

// One function-local instance shared by every request: connect_timeout is read when a request is
// configured, and stall_timeout on every wait, so changing the latter also affects requests
// already running.
HttpLimits& http_limits() {
  static HttpLimits limits;
  return limits;
}

// The library is initialised here, before any curl handle can exist.
std::unique_ptr<InternetSession> InternetOpen(const Text& Agent) {
  curl::EnsureGlobalInit();
  return std::make_unique<CurlSession>(ToUtf8(Agent));
}

// Only records the target; nothing is resolved or connected until a request is sent.
std::unique_ptr<InternetConnection> InternetConnect(InternetSession& Session, const Text& Host,
                                                    std::uint16_t Port, const Text& UserName,
                                                    const Text& Password) {
  return std::make_unique<CurlConnection>(As<CurlSession>(Session), ToUtf8(Host), Port, ToUtf8(UserName),
                                          ToUtf8(Password));
}

// An unsupported verb or version throws rather than returning a failed request.
std::unique_ptr<HttpRequest> HttpOpenRequest(InternetConnection& Connection, const Text& Verb,
                                             const Text& Object, const Text& Version, const Text& AcceptType,
                                             bool Reload) {
  if (Verb != u"GET") throw std::invalid_argument("only GET requests are supported");
  if (Version != u"HTTP/1.0" && Version != u"HTTP/1.1")
    throw std::invalid_argument("unsupported HTTP version");
  const auto& connection = As<CurlConnection>(Connection);
  CurlRequestSettings settings;
  settings.agent = connection.agent;
  settings.host = connection.host;
  settings.port = connection.port;
  settings.user_name = connection.user_name;
  settings.password = connection.password;
  settings.path = ToUtf8(Object);
  settings.accept = ToUtf8(AcceptType);
  settings.http10 = Version == u"HTTP/1.0";
  settings.reload = Reload;
  // A host or path that cannot form a URL does not throw here; the request is made unusable and
  // Send reports false.
  return std::make_unique<CurlRequest>(settings);
}

bool HttpSendRequest(HttpRequest& Request) { return As<CurlRequest>(Request).Send(); }

// Follows the size-query convention: with no buffer or too small a one, BufferLength gets the
// bytes needed including the terminator. For "1234" that is (4+1)*2 = 10; on success it becomes 8,
// excluding the terminator. With no Content-Length it returns false and leaves BufferLength
// unchanged.
bool HttpQueryContentLength(HttpRequest& Request, char16_t* Buffer, std::uint32_t& BufferLength) {
  const std::optional<std::string>& value = As<CurlRequest>(Request).ContentLength();
  if (!value) return false;
  const std::size_t needed = (value->size() + 1) * sizeof(char16_t);
  if (Buffer == nullptr || BufferLength < needed) {
    BufferLength = static_cast<std::uint32_t>(needed);
    return false;
  }
  // Header bytes are taken one for one; a value that converts is plain ASCII in any case.
  for (std::size_t i = 0; i < value->size(); ++i) Buffer[i] = static_cast<unsigned char>((*value)[i]);
  Buffer[value->size()] = u'\0';
  BufferLength = static_cast<std::uint32_t>(value->size() * sizeof(char16_t));
  return true;
}

// Read is always set, to 0 at the end of the body, where the result only says whether that end was
// an error.
bool InternetReadFile(HttpRequest& Request, void* Buffer, std::uint32_t ToRead, std::uint32_t& Read) {
  std::size_t got = 0;
  const bool ok = As<CurlRequest>(Request).Read(static_cast<char*>(Buffer), ToRead, got);
  Read = static_cast<std::uint32_t>(got);
  return ok;
}

}  // namespace wu::platform
