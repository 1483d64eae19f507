// A scriptable HTTP server on the loopback interface, for tests that talk to a real socket.
//
// The server listens on 127.0.0.1 at an ephemeral port and serves every connection on a thread
// of its own. A test scripts one Response per request target (the path as it appears in the
// request line, query included) and a default for every other target, points the component at
// it and then inspects the raw request heads the server received.
//
//   TestHttpServer server;
//   server.Route("/page.html", Response::Ok("<html>...</html>"));
//   server.Route("/file.exe", Response::Ok(std::string(3000, 'x')).CloseAfter(2050));
//   server.Route("/odd", Response::Ok("abc").ContentLength("$BB8"));
//   server.Route("/garbage", Response::Raw("SSH-2.0-nonsense\r\n"));
//   server.Route("/stuck", Response::Ok("abc").StallAfter(1));
//
//   TwuWebUpdate c;
//   c.SetHTTPPort(server.port());            // the component takes the port from HTTPPort
//   ... HTTPDownload(server.url("/page.html"), ...)   // u"http://127.0.0.1/page.html"
//   EXPECT_EQ(server.requests().at(0).head, "GET /page.html HTTP/1.0\r\n...\r\n\r\n");
//
// What a scripted response can do:
//   - a status line and headers: Content-Length with the body's size (the default), absent
//     (WithoutContentLength), or any text sent as it stands (ContentLength("-1"), "$BB8",
//     " 12", "2147483648", "abc"); extra header lines (Header), which also allows a second
//     Content-Length header;
//   - or raw bytes sent verbatim as the whole head (Raw): non-HTTP garbage, or headers that
//     never end; the body (if any) follows them;
//   - a body given in full (Body) or produced on the fly by a generator (Generated, Pattern),
//     which can also be unending;
//   - ending early: CloseAfter(n) closes the connection in order after n body bytes,
//     ResetAfter(n) resets it (the client sees a failed read);
//   - a stall: StallAfter(n) sends n body bytes and then holds the connection open without
//     sending, until the client closes it or the server stops (or, with a duration, until that
//     time has passed; the rest of the response then follows);
//   - a drip: Drip(interval) sends the body one byte at a time with that pause between bytes.
//
// Every connection answers one request and is then closed: the server sends the response,
// shuts its sending side and waits for the client to close. WaitUntilIdle() therefore tells a
// test that the client has released every connection it opened.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace wu::testing {

// Fills Out with up to Capacity bytes of the body starting at byte Offset; returns the count.
// A count of 0 ends the body.
using BodyGenerator = std::function<std::size_t(std::uint64_t Offset, char* Out, std::size_t Capacity)>;

struct RecordedRequest {
  std::string head;    // every byte up to and including the blank line that ends the head
  std::string target;  // request target from the request line (path and query as sent)
};

struct Response {
  enum class LengthHeader { kBodySize, kNone, kText };

  // Sent verbatim as the whole head when set; status_line, the Content-Length and headers are
  // then not sent.
  std::optional<std::string> raw_head;
  std::string status_line = "HTTP/1.0 200 OK";
  LengthHeader length_header = LengthHeader::kBodySize;
  std::string length_text;                             // the value sent with LengthHeader::kText
  std::vector<std::string> headers;                    // extra header lines, without their CR LF
  std::string body;                                    // used when there is no generator
  BodyGenerator generator;                             // produces the body when set
  std::optional<std::uint64_t> generated_size;         // bytes the generator produces; none: unending
  std::optional<std::uint64_t> close_after;            // body bytes sent before the connection closes
  bool reset = false;                                  // close_after resets instead of closing in order
  std::optional<std::uint64_t> stall_after;            // body bytes sent before the stall
  std::optional<std::chrono::milliseconds> stall_for;  // none: until the client or server ends it
  std::optional<std::chrono::milliseconds> drip;       // pause between single body bytes

  // "HTTP/1.0 200 OK" with Body and its Content-Length.
  static Response Ok(std::string Body);
  // Any status line (without CR LF), e.g. "HTTP/1.0 404 Not Found", with Body.
  static Response Status(std::string StatusLine, std::string Body);
  // Head sent exactly as given, with no body unless one is added.
  static Response Raw(std::string Head);
  // 200 OK with a generated body of Size bytes (Content-Length Size), or an unending one
  // without Content-Length when Size is empty.
  static Response Generated(std::optional<std::uint64_t> Size, BodyGenerator Generator);
  // 200 OK with Size bytes of PatternByte(0), PatternByte(1), ... (unending when Size is empty).
  static Response Pattern(std::optional<std::uint64_t> Size);

  Response& WithoutContentLength();
  Response& ContentLength(std::string Text);
  Response& Header(std::string Line);
  Response& Body(std::string Bytes);
  Response& CloseAfter(std::uint64_t BodyBytes);
  Response& ResetAfter(std::uint64_t BodyBytes);
  Response& StallAfter(std::uint64_t BodyBytes, std::optional<std::chrono::milliseconds> For = std::nullopt);
  Response& Drip(std::chrono::milliseconds Interval);
};

// Byte Offset of Response::Pattern's body: varies with the offset and is not periodic in any
// power of two, so misplaced or repeated blocks show.
char PatternByte(std::uint64_t Offset);
// The first Size bytes of Response::Pattern's body.
std::string PatternBytes(std::uint64_t Size);

class TestHttpServer {
 public:
  // Starts listening at once; throws std::system_error when it cannot.
  TestHttpServer();
  // Stops: ends every stall and connection and joins all threads.
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  std::uint16_t port() const { return port_; }
  // u"http://127.0.0.1" followed by Path (which should begin with "/"); the port is not part of
  // it, since the component takes the port from HTTPPort.
  static std::u16string url(std::string_view Path);

  // Answers requests for Target (exact match on the request target) with the response.
  void Route(const std::string& Target, Response R);
  // Answers requests for Target with what Responder makes of the request (for instance a
  // challenge unless the head carries credentials). Runs on the connection's thread.
  using Responder = std::function<Response(const RecordedRequest& Request)>;
  void Route(const std::string& Target, Responder Make);
  // Answers every other request; "HTTP/1.0 404 Not Found" with a short body until set.
  void SetDefault(Response R);
  // Answers every other request with what Make makes of it (for instance a page that names
  // another address each time).
  void SetDefault(Responder Make);

  // Request heads received so far, in order of arrival.
  std::vector<RecordedRequest> requests() const;
  std::size_t request_count() const;
  // Connections accepted so far.
  std::size_t connection_count() const;
  // Waits until every accepted connection has been closed by both sides; false on timeout.
  bool WaitUntilIdle(std::chrono::milliseconds Timeout = std::chrono::seconds(10)) const;

 private:
  void AcceptLoop();
  void Serve(int fd);
  Response Lookup(const RecordedRequest& request) const;

  int listen_fd_ = -1;
  int wake_fds_[2] = {-1, -1};  // a pipe; written once to wake every waiting thread on stop
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};

  mutable std::mutex mutex_;
  mutable std::condition_variable idle_;
  std::map<std::string, Responder> routes_;
  Responder default_;
  std::vector<RecordedRequest> requests_;
  std::size_t connections_ = 0;
  std::size_t open_connections_ = 0;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace wu::testing
