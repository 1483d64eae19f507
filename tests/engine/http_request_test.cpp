// What the transfer sends: the exact request, the path as the address gives it, the host it may
// contact, credentials only on the server's challenge, and the proxy of the environment.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "tests/support/scoped_env.h"
#include "tests/support/scoped_http_limits.h"
#include "tests/support/transfer_fixture.h"

namespace wu::testing {
namespace {

using namespace std::chrono_literals;

// Builds the whole request head byte for byte. Tests compare it exactly, so any header added,
// dropped or reordered fails them.
class HttpRequestBytes : public TransferFixture {
 protected:
  std::string ExpectedHead(const std::string& target) const {
    return "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
           "\r\nUser-Agent: TwuWebUpdate\r\nAccept: */*\r\nPragma: no-cache\r\n\r\n";
  }
};

// The page read and the file download send the same head and differ only in the path.
TEST_F(HttpRequestBytes, OneHttp10GetWithAgentAcceptAndNoCacheAndNothingElse) {
  server.Route("/dir/page.html", Response::Ok("page\n"));
  server.Route("/dir/file.exe", Response::Ok("file"));
  ReadPage("/dir/page.html");
  Download("/dir/file.exe");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].head, ExpectedHead("/dir/page.html"));
  EXPECT_EQ(requests[1].head, ExpectedHead("/dir/file.exe"));
}

TEST_F(HttpRequestBytes, ThePathIsRequestedAsTheAddressGivesItWithUnsafeBytesEncoded) {
  // Bare paths are resolved against this information page address, so they go to 127.0.0.1.
  component.ProductInfo().SetURL(u"http://127.0.0.1/info/page.html");
  struct Case {
    Text url;
    std::string target;
  };
  // Spaces, UTF-8 bytes, CR LF and a lone % are percent-encoded in lower case. An existing escape
  // is kept but lower-cased. Dot segments stay. The part after # is dropped. An empty address asks
  // for "/".
  const Case cases[] = {
      {u"http://127.0.0.1/a b/caf\u00E9.exe?x=1 2#part", "/a%20b/caf%c3%a9.exe?x=1%202"},
      {u"http://127.0.0.1/x\r\nInjected: 1", "/x%0d%0aInjected:%201"},
      {u"http://127.0.0.1/already%20encoded/100%", "/already%20encoded/100%25"},
      {u"http://127.0.0.1/a/../b/./c", "/a/../b/./c"},
      {u"http://127.0.0.1/%C3%A9", "/%c3%a9"},  // an escape stays one; its case does not matter
      {u"/dir/file.exe", "/dir/file.exe"},      // a bare path goes to the information page's server
      {u"file.exe", "/file.exe"},
      {u"", "/"},
  };
  for (const Case& c : cases) {
    TwuWebUpdateAccess::HTTPDownload(component, c.url, u"", u"", false, false, u"");
    ASSERT_GT(server.request_count(), 0u);
    EXPECT_EQ(server.requests().back().head, ExpectedHead(c.target));
  }
  // Each case sent exactly one request, the empty address included.
  EXPECT_EQ(server.request_count(), std::size(cases));
}

TEST_F(HttpRequestBytes, AHostThatIsNoHostNameFailsLikeOneThatDoesNotResolve) {
  // The server's port as UTF-16 text. The first URL names that real port and must still be
  // refused, since the port comes only from HTTPPort.
  const std::u16string port = [this] {
    const std::string text = std::to_string(server.port());
    return std::u16string(text.begin(), text.end());
  }();
  // An explicit port, user info, a space, CR LF, '#', '?' or a backslash after the host each make
  // the host invalid. A bare path with the default information page address has no host at all.
  const Text urls[] = {
      u"http://127.0.0.1:" + port + u"/x",
      u"http://user@127.0.0.1/x",
      u"http://127.0.0.1 /x",
      u"http://127.0.0.1\r\nX: y/x",
      u"http://127.0.0.1#/x",
      u"http://127.0.0.1?/x",
      u"http://127.0.0.1\\@evil/x",
      u"/x",  // with the default information page address "http://", which names no host
  };
  for (const Text& url : urls) {
    events = DownloadEvents();
    events.Attach(component);
    // Both flags true with a file name make this a file download, and no file may appear.
    TwuWebUpdateAccess::HTTPDownload(component, url, u"", u"", true, true, target());
    EXPECT_FALSE(component.DownloadResult());
    EXPECT_EQ(events.errors, 1);
    EXPECT_FALSE(std::filesystem::exists(target_path()));
  }
  EXPECT_EQ(server.request_count(), 0u);
  // The server saw no connection at all, so each address was refused before connecting.
  EXPECT_EQ(server.connection_count(), 0u);
}

TEST_F(HttpRequestBytes, CredentialsAreOfferedOnlyWhenTheServerAsksAndAUserNameIsSet) {
  // "user:pa:ss" in base64.
  server.Route("/protected", [](const RecordedRequest& request) {
    if (request.head.find("\r\nAuthorization: Basic dXNlcjpwYTpzcw==\r\n") != std::string::npos) {
      return Response::Ok("protected\n");
    }
    return Response::Status("HTTP/1.0 401 Unauthorized", "denied\n")
        .Header("WWW-Authenticate: Basic realm=\"u\"");
  });
  server.Route("/open", Response::Ok("open\n"));

  struct Case {
    std::string path;
    Text user;
    TextLines content;
    std::vector<bool> authorized;  // per request the server received
  };
  // With a user name, the first request carries no credentials and a second follows the 401 with
  // them. Without a user name, the 401 page itself becomes the content. An open page never
  // receives credentials.
  const Case cases[] = {
      {"/protected", u"user", {u"protected"}, {false, true}},
      {"/protected", u"", {u"denied"}, {false}},
      {"/open", u"user", {u"open"}, {false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::size_t before = server.request_count();
    component.SetUserName(c.user);
    component.SetPassword(u"pa:ss");
    ReadPage(c.path);
    // True even for the 401 case, because status codes are not checked.
    EXPECT_TRUE(component.DownloadResult());
    EXPECT_EQ(component.Info(), c.content);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size() - before, c.authorized.size());
    for (std::size_t i = 0; i < c.authorized.size(); ++i) {
      EXPECT_EQ(requests[before + i].head.find("Authorization:") != std::string::npos, c.authorized[i]);
    }
  }
}

TEST_F(HttpRequestBytes, TheProxyComesFromTheEnvironment) {
  const std::string proxy = "http://127.0.0.1:" + std::to_string(server.port());
  // The proxy is the test server itself, and no_proxy is cleared in both spellings so the
  // environment cannot exempt the host.
  const ScopedEnv http_proxy("http_proxy", proxy.c_str());
  const ScopedEnv no_proxy("no_proxy", nullptr);
  const ScopedEnv no_proxy_upper("NO_PROXY", nullptr);
  // Routed by the absolute target, so the server answers as the proxy.
  server.Route("http://updates.example:8080/file.exe", Response::Ok("via proxy"));
  component.SetHTTPPort(8080);
  TwuWebUpdateAccess::HTTPDownload(component, u"http://updates.example/file.exe", u"", u"", true, true,
                                   target());
  EXPECT_TRUE(component.DownloadResult());
  EXPECT_EQ(TargetContents(), "via proxy");
  ASSERT_EQ(server.request_count(), 1u);
  // Compares only the request line, 51 bytes with its CR LF: the absolute URL, with the port taken
  // from HTTPPort.
  EXPECT_EQ(server.requests()[0].head.substr(0, 51), "GET http://updates.example:8080/file.exe HTTP/1.0\r\n");
}

TEST_F(HttpRequestBytes, AConnectionThatIsNotAcceptedInTimeFails) {
  // A listener whose queue is full: further connection attempts are left unanswered.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  // Port 0 lets the kernel pick a free port, and getsockname reads it back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  std::vector<int> fillers;
  // Four nonblocking connects fill the zero-length backlog. Their results are ignored, since the
  // attempts may still be in progress.
  for (int i = 0; i < 4; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fillers.push_back(fd);
  }

  // A connect limit of 500 ms: the download's unaccepted attempt must fail well inside 8 s.
  const ScopedHttpLimits limits(500ms, 10s);
  component.SetHTTPPort(ntohs(address.sin_port));
  const auto start = std::chrono::steady_clock::now();
  Download("/file.exe");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
  EXPECT_FALSE(component.DownloadResult());
  EXPECT_EQ(events.errors, 1);
  EXPECT_FALSE(std::filesystem::exists(target_path()));
  // Closed only after the download, so the queue stays full for the whole attempt.
  for (const int fd : fillers) ::close(fd);
  ::close(listener);
}

}  // namespace
}  // namespace wu::testing
