// The loopback test server itself, checked with a plain socket client so that the transfer
// tests can trust what it sends and records.
#include "tests/support/test_http_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace wu::testing {
namespace {

// Sends Request to the server and returns every byte it answers until it closes.
std::string Exchange(std::uint16_t port, const std::string& request) {
  // One blocking connect, send and read cycle. Reading until recv returns 0 relies on the server
  // closing the connection after each answer.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(::send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
  std::string answer;
  // Smaller than the 300000-byte pattern body, so the loop below must gather several reads.
  char buffer[65536];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
    answer.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return answer;
}

std::string Get(std::uint16_t port, const std::string& target) {
  // HTTP/1.0 with one extra header, so the recorded head can be compared byte for byte below.
  return Exchange(port, "GET " + target + " HTTP/1.0\r\nX-Test: 1\r\n\r\n");
}

TEST(TestHttpServer, SendsExactlyWhatWasScriptedAndRecordsEveryRequest) {
  TestHttpServer server;
  server.Route("/plain", Response::Ok("hello"));
  // Scripted headers are sent as given: a non-numeric length and a second Content-Length both go
  // out unchanged.
  server.Route(
      "/odd", Response::Status("HTTP/1.0 500 Oops", "abc").ContentLength("$BB8").Header("Content-Length: 7"));
  server.Route("/none", Response::Ok("xyz").WithoutContentLength());
  // Raw text replaces the status line and headers, and the body follows it directly.
  server.Route("/raw", Response::Raw("garbage\r\n").Body("tail"));
  // The connection ends after four body bytes while the header still promises 10.
  server.Route("/cut", Response::Ok("0123456789").CloseAfter(4));
  // The route key includes the query, so a target is matched as one whole string.
  server.Route("/gen?x=1", Response::Pattern(300000));

  struct Case {
    std::string target;
    std::string answer;
  };
  const Case cases[] = {
      {"/plain", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello"},
      {"/odd", "HTTP/1.0 500 Oops\r\nContent-Length: $BB8\r\nContent-Length: 7\r\n\r\nabc"},
      {"/none", "HTTP/1.0 200 OK\r\n\r\nxyz"},
      {"/raw", "garbage\r\ntail"},
      {"/cut", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n0123"},
      {"/elsewhere", "HTTP/1.0 404 Not Found\r\nContent-Length: 13\r\n\r\nno such path\n"},
      {"/gen?x=1", "HTTP/1.0 200 OK\r\nContent-Length: 300000\r\n\r\n" + PatternBytes(300000)},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(server.port(), c.target), c.answer) << c.target;

  // Requests are recorded in arrival order, each with its target and full request head.
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), std::size(cases));
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].target, cases[i].target);
    EXPECT_EQ(requests[i].head, "GET " + cases[i].target + " HTTP/1.0\r\nX-Test: 1\r\n\r\n");
  }
  // WaitUntilIdle returns true once no connection is being served. Each Get opened one connection,
  // so the count equals the number of cases.
  EXPECT_TRUE(server.WaitUntilIdle());
  EXPECT_EQ(server.connection_count(), std::size(cases));
}

TEST(TestHttpServer, TimedStallAndDripDeliverTheWholeBodyLate) {
  using namespace std::chrono;
  TestHttpServer server;
  server.Route("/stall", Response::Ok("abcdef").StallAfter(2, milliseconds(300)));
  server.Route("/drip", Response::Ok("abcd").Drip(milliseconds(100)));
  for (const auto& [target, body] : {std::pair{"/stall", "abcdef"}, std::pair{"/drip", "abcd"}}) {
    const auto start = steady_clock::now();
    const std::string answer = Get(server.port(), target);
    EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), body);
    // Both routes must take about 300 ms; the 290 ms floor allows for timer granularity.
    EXPECT_GE(steady_clock::now() - start, milliseconds(290)) << target;
  }
}

TEST(TestHttpServer, StopsWhileAConnectionStallsForever) {
  // Created outside the server's scope, so the server is destroyed while this peer still holds the
  // connection open.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  {
    TestHttpServer server;
    // With no duration the stall never ends after the 17-byte status line.
    server.Route("/stuck", Response::Raw("HTTP/1.0 200 OK\r\n").StallAfter(0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server.port());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string request = "GET /stuck HTTP/1.0\r\n\r\n";
    ASSERT_EQ(::send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
    char buffer[64];
    EXPECT_EQ(::recv(fd, buffer, sizeof buffer, 0), 17);
    // Not becoming idle within 200 ms shows that the stalled connection is still being served.
    EXPECT_FALSE(server.WaitUntilIdle(std::chrono::milliseconds(200)));
  }  // the destructor must end the stall and return
  ::close(fd);
}

}  // namespace
}  // namespace wu::testing
