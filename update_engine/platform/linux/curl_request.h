// One HTTP request on libcurl, read from by the transfer in small blocks.
//
// The request runs on a multi handle that the reads drive: when the internal buffer is empty,
// a read lets libcurl receive what the socket holds (up to a few hundred KiB at once), and the
// write callback copies it into the buffer, pausing the transfer while the buffer has no room.
// Reads then hand the bytes out in pieces of the requested size without touching the socket.
//
// libcurl is told to ignore the Content-Length: the header is captured as raw text for the
// caller to interpret, and the body is read until the server closes the connection, so a body
// longer or shorter than announced shows as such.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "update_engine/platform/http_client.h"
#include "update_engine/platform/linux/curl_handles.h"

namespace wu::platform {

struct CurlRequestSettings {
  std::string agent;
  std::string host;
  std::uint16_t port = 80;
  std::string user_name;  // credentials are offered only when this is not empty
  std::string password;
  std::string path;  // path text of the address, encoded here as needed
  std::string accept;
  bool http10 = true;
  bool reload = true;  // ask every cache on the way for a fresh copy
};

class CurlRequest : public HttpRequest {
 public:
  explicit CurlRequest(const CurlRequestSettings& settings);
  ~CurlRequest() override;

  // Starts the request and waits until the body begins or the transfer has ended. False when
  // no response headers arrived.
  bool Send();
  // The Content-Length of the final response, as sent; none when missing or when the response
  // head never ended. Repeated headers that disagree give their values joined by ", ", as HTTP
  // joins repeated fields, which is no number: the body's length is then unknown.
  const std::optional<std::string>& ContentLength() const { return content_length_; }
  // Up to Count body bytes into Out; Got = 0 at the end of the body. False when the body ended
  // through an error (dropped connection, stall, never sent).
  bool Read(char* out, std::size_t count, std::size_t& got);

 private:
  using Clock = std::chrono::steady_clock;

  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
  static int OnConnected(void* self, char* remote_ip, char* local_ip, int remote_port, int local_port);

  bool BuildUrl(const CurlRequestSettings& settings);
  void Configure(const CurlRequestSettings& settings);
  void TakeHeader(std::string_view line);
  bool Store(const char* data, std::size_t size);
  std::size_t Available() const { return end_ - begin_; }
  void Pump();
  void CollectResult();
  void Finish(bool ok);

  curl::Url url_;
  curl::Slist headers_;
  curl::Multi multi_;
  curl::Easy easy_;
  bool usable_ = false;  // the URL could be built from host, port and path
  bool started_ = false;
  bool attached_ = false;  // the easy handle is on the multi handle
  bool finished_ = false;
  bool failed_ = false;
  bool paused_ = false;
  bool connected_ = false;
  bool headers_done_ = false;
  bool body_started_ = false;
  Clock::time_point last_byte_;
  Clock::time_point wait_start_;
  std::optional<std::string> content_length_;  // of a complete head
  std::optional<std::string> pending_length_;  // of the head being received
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace wu::platform
