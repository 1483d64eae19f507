#include "tests/support/test_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <system_error>

namespace wu::testing {
namespace {

// ReadHead gives up once more than this many bytes have arrived without the blank line that ends
// the head.
constexpr std::size_t kMaxHead = 64 * 1024;
// Largest body piece Serve produces and sends per turn when not dripping.
constexpr std::size_t kChunk = 256 * 1024;

[[noreturn]] void ThrowErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Makes recv and send return EAGAIN instead of blocking, so every wait happens in WaitOn, where a
// stop can end it.
void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Outcome of waiting on a connection.
enum class Wait { kReady, kTimeout, kStopped };

// Waits until fd reports Events, the wake pipe is written (stop) or Timeout passes
// (negative: no limit).
Wait WaitOn(int fd, short events, int wake_fd, int timeout_ms) {
  pollfd fds[2] = {{fd, events, 0}, {wake_fd, POLLIN, 0}};
  for (;;) {
    const int n = ::poll(fds, 2, timeout_ms);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return Wait::kTimeout;
    // The wake pipe is checked first, so a stop wins even when the connection is ready too.
    // Nothing ever reads the pipe, so one byte keeps it readable for every thread at once.
    if (fds[1].revents != 0) return Wait::kStopped;
    return Wait::kReady;
  }
}

// One accepted connection: owns the socket and knows how to wait, send and detect the client
// going away while the server may be stopping.
class Connection {
 public:
  // Takes ownership of fd; the destructor closes it unless Reset already did.
  Connection(int fd, int wake_fd) : fd_(fd), wake_fd_(wake_fd) { SetNonBlocking(fd_); }
  ~Connection() {
    if (fd_ >= 0) ::close(fd_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Reads the request head; false when the client closed first, sent too much or the server stops.
  bool ReadHead(std::string& head) {
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      // Checked before each read, so a head can pass kMaxHead by up to one buffer (4096 bytes)
      // before the read is refused.
      if (head.size() > kMaxHead) return false;
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n > 0) {
        head.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0) {
        return false;
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (WaitOn(fd_, POLLIN, wake_fd_, -1) != Wait::kReady) return false;
      } else if (errno != EINTR) {
        return false;
      }
    }
    // Drops whatever followed the blank line but keeps the four terminating bytes, so the recorded
    // head ends in CR LF CR LF.
    head.resize(head.find("\r\n\r\n") + 4);
    return true;
  }

  // Sends every byte; false when the client went away or the server stops.
  bool Send(const char* data, std::size_t size) {
    while (size > 0) {
      // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE
      // in the test process.
      const ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
      if (n > 0) {
        data += n;
        size -= static_cast<std::size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (WaitOn(fd_, POLLOUT, wake_fd_, -1) != Wait::kReady) return false;
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        return false;
      }
    }
    return true;
  }

  // Holds the connection without sending for Duration (none: without limit). False when the
  // client closed it meanwhile or the server stops.
  bool Hold(std::optional<std::chrono::milliseconds> duration) {
    using Clock = std::chrono::steady_clock;
    // With no duration the deadline is the clock's maximum and each poll waits without limit.
    const auto deadline = duration ? Clock::now() + *duration : Clock::time_point::max();
    for (;;) {
      int timeout_ms = -1;
      if (duration) {
        // Recomputed on each turn, so client input does not extend the hold: with 500 ms and data
        // arriving at 200 ms, the next poll waits about 300 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return true;
        timeout_ms = static_cast<int>(left.count());
      }
      const Wait w = WaitOn(fd_, POLLIN, wake_fd_, timeout_ms);
      if (w == Wait::kStopped) return false;
      if (w == Wait::kTimeout) return true;
      // Reads and drops client input, so POLLIN does not stay set and spin the loop; end of file
      // ends the hold with false.
      if (!DiscardInput()) return false;
    }
  }

  // After the response: shuts the sending side and waits for the client to close.
  void FinishInOrder() {
    ::shutdown(fd_, SHUT_WR);
    // The shutdown above sends end of file to the client. Draining until it closes, fails or the
    // server stops is what lets WaitUntilIdle mean the client has released the connection.
    while (WaitOn(fd_, POLLIN, wake_fd_, -1) == Wait::kReady && DiscardInput()) {
    }
  }

  // Ends the connection with a reset, so the client's next read fails.
  void Reset() {
    // Linger on with a zero timeout makes close send a reset and discard unsent data.
    linger hard{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(fd_);
    // Marks the socket closed so the destructor does not close it a second time.
    fd_ = -1;
  }

 private:
  // Reads and drops what the client sent; false once it has closed or failed.
  bool DiscardInput() {
    char buffer[4096];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n > 0) return true;
    // Data or a transient error keeps the connection; recv returning 0 means the client closed.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
  }

  int fd_;
  int wake_fd_;
};

// Takes the word between the first space and the next space, CR or LF: "GET /a?b=1 HTTP/1.0\r\n"
// gives "/a?b=1". With no space at all it gives an empty target.
std::string TargetOf(const std::string& head) {
  const std::size_t first = head.find(' ');
  if (first == std::string::npos) return std::string();
  const std::size_t second = head.find_first_of(" \r\n", first + 1);
  return head.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

// Ok("abc") gives "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\n". A raw head replaces all of it.
std::string HeadOf(const Response& r, std::uint64_t body_size) {
  if (r.raw_head) return *r.raw_head;
  std::string head = r.status_line + "\r\n";
  if (r.length_header == Response::LengthHeader::kBodySize) {
    head += "Content-Length: " + std::to_string(body_size) + "\r\n";
  } else if (r.length_header == Response::LengthHeader::kText) {
    head += "Content-Length: " + r.length_text + "\r\n";
  }
  // Extra lines come after any Content-Length, so one added with Header becomes a second such
  // header.
  for (const std::string& line : r.headers) head += line + "\r\n";
  return head + "\r\n";
}

// Produces the body of one response piece by piece.
class BodySource {
 public:
  explicit BodySource(const Response& r) : response_(r) {}

  std::uint64_t size() const {
    if (!response_.generator) return response_.body.size();
    // An unending generator reports the largest value, so Serve's limit arithmetic treats the body
    // as endless.
    return response_.generated_size.value_or(std::numeric_limits<std::uint64_t>::max());
  }

  // Up to Count bytes at Offset into buffer_; returns the count (0: the body has ended).
  std::size_t Produce(std::uint64_t offset, std::size_t count) {
    // Clamps to what remains: a 3000-byte body at offset 2950 asked for 262144 bytes yields 50.
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size() - offset));
    if (count == 0) return 0;
    if (!response_.generator) {
      // Points into the in-memory body without copying; valid only while the Response lives.
      data_ = response_.body.data() + offset;
      return count;
    }
    buffer_.resize(std::max(buffer_.size(), count));
    data_ = buffer_.data();
    // The generator may return fewer bytes than asked; a return of 0 ends the body in Serve.
    return response_.generator(offset, buffer_.data(), count);
  }
  const char* data() const { return data_; }

 private:
  // A reference, so a BodySource must not outlive its Response; in Serve both are locals of the
  // same scope.
  const Response& response_;
  std::string buffer_;
  const char* data_ = nullptr;
};

}  // namespace

Response Response::Ok(std::string Body) { return Status("HTTP/1.0 200 OK", std::move(Body)); }

Response Response::Status(std::string StatusLine, std::string Body) {
  Response r;
  r.status_line = std::move(StatusLine);
  r.body = std::move(Body);
  return r;
}

Response Response::Raw(std::string Head) {
  Response r;
  r.raw_head = std::move(Head);
  return r;
}

Response Response::Generated(std::optional<std::uint64_t> Size, BodyGenerator Generator) {
  Response r;
  r.generator = std::move(Generator);
  r.generated_size = Size;
  // Without a size there is no value to send, so Content-Length is dropped.
  if (!Size) r.length_header = LengthHeader::kNone;
  return r;
}

Response Response::Pattern(std::optional<std::uint64_t> Size) {
  return Generated(Size, [](std::uint64_t offset, char* out, std::size_t capacity) {
    for (std::size_t i = 0; i < capacity; ++i) out[i] = PatternByte(offset + i);
    return capacity;
  });
}

Response& Response::WithoutContentLength() {
  length_header = LengthHeader::kNone;
  return *this;
}

Response& Response::ContentLength(std::string Text) {
  length_header = LengthHeader::kText;
  length_text = std::move(Text);
  return *this;
}

Response& Response::Header(std::string Line) {
  headers.push_back(std::move(Line));
  return *this;
}

Response& Response::Body(std::string Bytes) {
  body = std::move(Bytes);
  // Clearing the generator makes the in-memory body the one that is sent, even on a Generated
  // response.
  generator = nullptr;
  return *this;
}

Response& Response::CloseAfter(std::uint64_t BodyBytes) {
  // CloseAfter and ResetAfter share close_after, so whichever is called last wins.
  close_after = BodyBytes;
  reset = false;
  return *this;
}

Response& Response::ResetAfter(std::uint64_t BodyBytes) {
  close_after = BodyBytes;
  reset = true;
  return *this;
}

Response& Response::StallAfter(std::uint64_t BodyBytes, std::optional<std::chrono::milliseconds> For) {
  stall_after = BodyBytes;
  stall_for = For;
  return *this;
}

Response& Response::Drip(std::chrono::milliseconds Interval) {
  drip = Interval;
  return *this;
}

// Gives values from 0 to 252: offset 1 gives 7, and offset 251 gives (1757 + 1) % 253 = 240.
char PatternByte(std::uint64_t Offset) { return static_cast<char>((Offset * 7 + Offset / 251) % 253); }

std::string PatternBytes(std::uint64_t Size) {
  std::string bytes(Size, '\0');
  for (std::uint64_t i = 0; i < Size; ++i) bytes[i] = PatternByte(i);
  return bytes;
}

TestHttpServer::TestHttpServer() {
  SetDefault(Response::Status("HTTP/1.0 404 Not Found", "no such path\n"));
  // The pipe is made before the acceptor starts, since its wait watches the read end.
  if (::pipe2(wake_fds_, O_CLOEXEC) != 0) ThrowErrno("pipe2");
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) ThrowErrno("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose; getsockname then reads back the chosen port.
  address.sin_port = 0;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ThrowErrno("bind");
  if (::listen(listen_fd_, 64) != 0) ThrowErrno("listen");
  socklen_t length = sizeof address;
  if (::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    ThrowErrno("getsockname");
  port_ = ntohs(address.sin_port);
  // Started last, so the thread sees every field already set.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
  stopping_ = true;
  const char wake = 1;
  // A single byte wakes all waits, because no thread reads it.
  [[maybe_unused]] const ssize_t ignored = ::write(wake_fds_[1], &wake, 1);
  // The acceptor is joined first, so workers_ stops growing before it is walked.
  acceptor_.join();
  for (std::thread& worker : workers_) worker.join();
  ::close(listen_fd_);
  ::close(wake_fds_[0]);
  ::close(wake_fds_[1]);
}

std::u16string TestHttpServer::url(std::string_view Path) {
  std::u16string text = u"http://127.0.0.1";
  // Each byte becomes one UTF-16 unit, so only ASCII paths come out as written.
  text.append(Path.begin(), Path.end());
  return text;
}

void TestHttpServer::Route(const std::string& Target, Response R) {
  // Each request gets its own copy of the stored response.
  Route(Target, [R = std::move(R)](const RecordedRequest&) { return R; });
}

void TestHttpServer::Route(const std::string& Target, Responder Make) {
  std::lock_guard lock(mutex_);
  // Routing the same target again replaces the earlier responder.
  routes_.insert_or_assign(Target, std::move(Make));
}

void TestHttpServer::SetDefault(Response R) {
  SetDefault([R = std::move(R)](const RecordedRequest&) { return R; });
}

void TestHttpServer::SetDefault(Responder Make) {
  std::lock_guard lock(mutex_);
  default_ = std::move(Make);
}

std::vector<RecordedRequest> TestHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  // Returns a copy taken under the lock, so the caller can keep it while connections append more.
  return requests_;
}

std::size_t TestHttpServer::request_count() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

std::size_t TestHttpServer::connection_count() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

bool TestHttpServer::WaitUntilIdle(std::chrono::milliseconds Timeout) const {
  std::unique_lock lock(mutex_);
  // Returns the predicate's value, so it is false when connections are still open at the timeout.
  return idle_.wait_for(lock, Timeout, [this] { return open_connections_ == 0; });
}

Response TestHttpServer::Lookup(const RecordedRequest& request) const {
  Responder make;
  {
    std::lock_guard lock(mutex_);
    const auto found = routes_.find(request.target);
    // Exact match on the whole target, query included.
    make = found == routes_.end() ? default_ : found->second;
  }
  // Called outside the lock, so a slow responder does not hold up other connections and may itself
  // call Route.
  return make(request);
}

void TestHttpServer::AcceptLoop() {
  while (WaitOn(listen_fd_, POLLIN, wake_fds_[0], -1) == Wait::kReady) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    // A failed accept is skipped and the loop waits again.
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    // Counted under the lock before the worker exists, so the worker's decrement can never come
    // before this increment.
    ++connections_;
    ++open_connections_;
    workers_.emplace_back([this, fd] { Serve(fd); });
  }
}

void TestHttpServer::Serve(int fd) {
  {
    // The inner scope closes the socket before the open count drops.
    Connection connection(fd, wake_fds_[0]);
    std::string head;
    if (connection.ReadHead(head)) {
      const RecordedRequest request{head, TargetOf(head)};
      {
        std::lock_guard lock(mutex_);
        // Recorded before the lookup, so a request shows even when sending fails.
        requests_.push_back(request);
      }
      const Response response = Lookup(request);
      BodySource body(response);
      const std::uint64_t size = body.size();
      // A 3000-byte body with CloseAfter(2050) gives 2050; with CloseAfter(5000) it gives 3000.
      const std::uint64_t limit = std::min(size, response.close_after.value_or(size));
      const std::string response_head = HeadOf(response, size);
      bool alive = connection.Send(response_head.data(), response_head.size());
      std::uint64_t sent = 0;
      bool stalled = false;
      // Fires at most once, and only when exactly stall_after bytes have gone out. It is also
      // called after the loop, so a stall at the body's end works; a stall_after beyond the limit
      // never fires.
      auto stall_here = [&] {
        if (!response.stall_after || stalled || sent != *response.stall_after) return;
        stalled = true;
        alive = connection.Hold(response.stall_for);
      };
      while (alive && sent < limit) {
        stall_here();
        if (!alive) break;
        std::uint64_t end = limit;
        // Cuts the piece at the stall point: StallAfter(1) on "abc" sends "a", stalls, then sends
        // "bc".
        if (response.stall_after && !stalled && *response.stall_after > sent)
          end = std::min(end, *response.stall_after);
        const std::size_t want =
            response.drip ? 1 : static_cast<std::size_t>(std::min<std::uint64_t>(end - sent, kChunk));
        const std::size_t produced = body.Produce(sent, want);
        // A generator that ends early stops the body here.
        if (produced == 0) break;
        alive = connection.Send(body.data(), produced);
        sent += produced;
        // Pauses between bytes but not after the last one.
        if (alive && response.drip && sent < limit) alive = connection.Hold(response.drip);
      }
      if (alive) stall_here();
      // Resets only if exactly close_after bytes went out; ResetAfter(5000) on a 3000-byte body
      // closes in order instead.
      if (alive && response.close_after && response.reset && sent == *response.close_after) {
        connection.Reset();
      } else if (alive) {
        connection.FinishInOrder();
      }
    }
  }
  std::lock_guard lock(mutex_);
  --open_connections_;
  // Wakes WaitUntilIdle to check the count again.
  idle_.notify_all();
}

}  // namespace wu::testing
