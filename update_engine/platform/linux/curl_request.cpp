/*
 * Runs one HTTP GET per object on its own libcurl multi handle, driven entirely by the caller's
 * calls, with no thread of its own. The constructor builds and checks the URL and sets options;
 * Send attaches the easy handle and pumps until the body begins or the transfer ends; each Read
 * pumps only while the buffer is empty. During a pump, libcurl calls OnConnected, OnHeader and
 * OnBody, which update the connection flag, stall clock, header state and the ring of buffered
 * bytes that Read drains. Finish records the outcome once and detaches the easy handle, after
 * which Read returns only what is still buffered.
 */
#include "update_engine/platform/linux/curl_request.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "update_engine/platform/linux/request_target.h"

namespace wu::platform {
namespace {

// libcurl hands the write callback at most 16 KiB at a time; the socket is read in pieces of
// kReceiveSize, and the buffer holds a few of them.
constexpr long kReceiveSize = 256 * 1024;
// Twice the receive size, so a full socket read plus leftovers still fits before the transfer must
// pause.
constexpr std::size_t kBufferSize = 512 * 1024;

// Only the text is lowered, so the prefix must already be lowercase.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  // For "  42\r\n", first is 2 and last is 3, giving "42".
  return text.substr(first, last - first + 1);
}

}  // namespace

CurlRequest::CurlRequest(const CurlRequestSettings& settings)
    : multi_(curl_multi_init()), easy_(curl_easy_init()), buffer_(std::make_unique<char[]>(kBufferSize)) {
  // Both handles must exist before any option is set; the URL handle is checked separately in
  // BuildUrl.
  if (!multi_ || !easy_) throw std::bad_alloc();
  usable_ = BuildUrl(settings);
  if (usable_) Configure(settings);
}

// The easy handle must leave the multi handle before either is cleaned up. url_ and headers_ are
// declared before easy_, so they are destroyed after it, as the easy handle refers to both.
CurlRequest::~CurlRequest() {
  if (attached_) curl_multi_remove_handle(multi_.get(), easy_.get());
}

// The URL is assembled by libcurl from its parts, each checked on its own, so that nothing in
// the host or path can change which server is contacted.
bool CurlRequest::BuildUrl(const CurlRequestSettings& settings) {
  url_.reset(curl_url());
  if (!url_) throw std::bad_alloc();
  const RequestTarget target = MakeRequestTarget(settings.path);
  const std::string port = std::to_string(settings.port);
  CURLU* url = url_.get();
  if (settings.host.empty() || curl_url_set(url, CURLUPART_SCHEME, "http", 0) != CURLUE_OK ||
      curl_url_set(url, CURLUPART_HOST, settings.host.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url, CURLUPART_PORT, port.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url, CURLUPART_PATH, target.path.c_str(), 0) != CURLUE_OK) {
    return false;
  }
  if (target.query && curl_url_set(url, CURLUPART_QUERY, target.query->c_str(), 0) != CURLUE_OK) return false;
  char* full = nullptr;
  // Asking for the whole URL makes libcurl assemble and check it once more; the text itself is not
  // needed and is freed at once.
  if (curl_url_get(url, CURLUPART_URL, &full, 0) != CURLUE_OK) return false;
  curl_free(full);
  return true;
}

void CurlRequest::Configure(const CurlRequestSettings& settings) {
  // The list is built locally and owned only once complete, so a failed append frees what was
  // built so far.
  curl_slist* list = nullptr;
  for (const std::string& line :
       {"Accept: " + settings.accept, std::string(settings.reload ? "Pragma: no-cache" : "")}) {
    if (line.empty()) continue;
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (grown == nullptr) {
      curl_slist_free_all(list);
      throw std::bad_alloc();
    }
    list = grown;
  }
  headers_.reset(list);

  CURL* easy = easy_.get();
  const HttpLimits& limits = http_limits();
  curl_easy_setopt(easy, CURLOPT_CURLU, url_.get());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http");
  // A redirect is not followed: its own response becomes the result, and its headers are the ones
  // read.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  // Dot segments in the path are sent unchanged rather than being squashed by libcurl.
  curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, settings.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, settings.agent.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers_.get());
  curl_easy_setopt(easy, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
  // The body is delivered exactly as sent, so the bytes read match any announced length.
  curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  // Keeps libcurl from using signals for timeouts, which would disturb the rest of the process.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect_timeout.count()));
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveSize);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlRequest::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlRequest::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  // Called once the connection is up and before the request goes out; from then on the stall limit
  // applies.
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &CurlRequest::OnConnected);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
  if (!settings.user_name.empty()) {
    // Offered only when the server asks, so the password is not sent to a server that does not.
    curl_easy_setopt(easy, CURLOPT_USERNAME, settings.user_name.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, settings.password.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_DIGEST | CURLAUTH_BASIC));
  }
}

bool CurlRequest::Send() {
  // A repeated call neither resends nor waits; it repeats whether a complete response head
  // arrived.
  if (started_) return headers_done_;
  started_ = true;
  if (!usable_) {
    Finish(false);
    return false;
  }
  if (curl_multi_add_handle(multi_.get(), easy_.get()) != CURLM_OK) {
    Finish(false);
    return false;
  }
  attached_ = true;
  wait_start_ = Clock::now();
  while (!body_started_ && !finished_) Pump();
  return headers_done_;
}

bool CurlRequest::Read(char* out, std::size_t count, std::size_t& got) {
  got = 0;
  if (!started_) return false;
  if (Available() == 0 && !finished_) {
    // Restarting the wait clock keeps time the caller spent away from Read from counting as a
    // stall.
    wait_start_ = Clock::now();
    do {
      Pump();
    } while (Available() == 0 && !finished_);
  }
  // With nothing left, got stays 0 and the result says whether the transfer ended cleanly.
  if (Available() == 0) return !failed_;
  got = std::min(count, Available());
  std::memcpy(out, buffer_.get() + begin_, got);
  begin_ += got;
  return true;
}

// One step of the transfer: lets held data in, reads the socket, and otherwise waits for it,
// ending the transfer when the server has sent nothing for the stall limit.
void CurlRequest::Pump() {
  if (paused_) {
    paused_ = false;
    // Resuming may let libcurl deliver the held data through OnBody at once; if that filled the
    // buffer, there is no need to read the socket.
    if (curl_easy_pause(easy_.get(), CURLPAUSE_CONT) != CURLE_OK) return Finish(false);
    if (Available() > 0) return;
  }
  int running = 0;
  if (curl_multi_perform(multi_.get(), &running) != CURLM_OK) return Finish(false);
  CollectResult();
  // Waits only when this step produced nothing for the caller and did not pause.
  if (finished_ || Available() > 0 || paused_) return;

  // Before the connection is up, waits are capped at one second and only the connect timeout
  // bounds them.
  int wait_ms = 1000;
  if (connected_) {
    // With a 30 s stall limit and the last byte 29.5 s ago, left is 500 ms, so the poll waits 500
    // ms instead of 1000.
    const auto since = std::max(last_byte_, wait_start_);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        since + http_limits().stall_timeout - Clock::now());
    if (left.count() <= 0) return Finish(false);
    wait_ms = static_cast<int>(std::min<long long>(left.count(), wait_ms));
  }
  if (curl_multi_poll(multi_.get(), nullptr, 0, wait_ms, nullptr) != CURLM_OK) Finish(false);
}

void CurlRequest::CollectResult() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
    // Only this request's completion counts; libcurl's result code decides success.
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy_.get()) {
      Finish(message->data.result == CURLE_OK);
    }
  }
}

void CurlRequest::Finish(bool ok) {
  // The first outcome wins, so a later, cleaner result cannot hide an earlier failure.
  if (finished_) return;
  finished_ = true;
  failed_ = !ok;
  if (attached_) {
    curl_multi_remove_handle(multi_.get(), easy_.get());
    attached_ = false;
  }
}

bool CurlRequest::Store(const char* data, std::size_t size) {
  // An emptied buffer restarts at offset zero, keeping all the room usable.
  if (begin_ == end_) begin_ = end_ = 0;
  // With begin 400 KiB, end 500 KiB and 16 KiB arriving, only 12 KiB is left at the end, so the
  // 100 KiB still unread moves to the front first.
  if (kBufferSize - end_ < size && begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (kBufferSize - end_ < size) return false;
  std::memcpy(buffer_.get() + end_, data, size);
  end_ += size;
  return true;
}

std::size_t CurlRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
  auto& request = *static_cast<CurlRequest*>(self);
  const std::size_t bytes = size * count;
  if (!request.Store(data, bytes)) {
    request.paused_ = true;
    // libcurl keeps the refused chunk and delivers it again once Pump resumes the transfer.
    return CURL_WRITEFUNC_PAUSE;
  }
  request.last_byte_ = Clock::now();
  // Set only once bytes are actually stored, so Send does not return before Read can supply
  // something.
  request.body_started_ = true;
  return bytes;
}

std::size_t CurlRequest::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  auto& request = *static_cast<CurlRequest*>(self);
  request.last_byte_ = Clock::now();
  request.TakeHeader(std::string_view(data, size * count));
  // Returning less than the whole line would make libcurl abort the transfer.
  return size * count;
}

// Every response (an authentication challenge, an interim one) starts with its status line;
// only the headers of the last one count, and only once its head is complete.
void CurlRequest::TakeHeader(std::string_view line) {
  constexpr std::string_view kContentLength = "content-length:";
  if (line.starts_with("HTTP/")) {
    content_length_.reset();
    pending_length_.reset();
    headers_done_ = false;
  } else if (TrimBlanks(line).empty()) {
    // The blank line ends a head, making its pending length the visible one.
    content_length_ = pending_length_;
    headers_done_ = true;
  } else if (StartsWithNoCase(line, kContentLength)) {
    // Two lengths that disagree must not be settled by picking one: the server and anything
    // between it and us may have picked the other.
    const std::string_view value = TrimBlanks(line.substr(kContentLength.size()));
    if (!pending_length_) {
      pending_length_.emplace(value);
    } else if (*pending_length_ != value) {
      // Lengths "10" then "12" give "10, 12"; a repeated "10" stays "10".
      pending_length_->append(", ").append(value);
    }
  }
}

int CurlRequest::OnConnected(void* self, char*, char*, int, int) {
  auto& request = *static_cast<CurlRequest*>(self);
  request.connected_ = true;
  request.last_byte_ = Clock::now();
  // Lets the request proceed; the callback only marks the connection as up.
  return CURL_PREREQFUNC_OK;
}

}  // namespace wu::platform
