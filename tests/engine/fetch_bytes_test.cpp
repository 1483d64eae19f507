// Fetching a small resource whole: same request rules as the transfer, no events, no field
// changes, and nothing unless it arrived complete.
#include <gtest/gtest.h>

#include "tests/support/transfer_fixture.h"

namespace wu::testing {
namespace {

// Uses TransferFixture's server, component, recorded events and host unchanged.
class FetchBytes : public TransferFixture {};

// FetchBytes returns the body only when it arrived complete within the 100-byte limit. A 404 body
// still counts. An empty body needs a Content-Length of 0, while a missing, unconvertible,
// negative or over-limit length gives nullopt. So do a short, long, dropped or reset body and a
// non-HTTP reply.
TEST_F(FetchBytes, GivesTheWholeBodyOrNothing) {
  struct Case {
    const char* situation;
    Response response;
    std::optional<std::string> result;
  };
  const Case cases[] = {
      {"with Content-Length", Response::Ok("signature"), "signature"},
      {"without Content-Length", Response::Ok("signature").WithoutContentLength(), "signature"},
      {"error page", Response::Status("HTTP/1.0 404 Not Found", "gone"), "gone"},
      {"Content-Length 0, empty", Response::Ok(""), ""},
      {"empty without Content-Length", Response::Ok("").WithoutContentLength(), std::nullopt},
      {"shorter than Content-Length", Response::Ok("signature").ContentLength("20"), std::nullopt},
      {"longer than Content-Length", Response::Ok("signature").ContentLength("3"), std::nullopt},
      {"dropped", Response::Ok("signature").CloseAfter(4), std::nullopt},
      {"reset", Response::Ok("signature").ResetAfter(4).WithoutContentLength(), std::nullopt},
      {"Content-Length does not convert", Response::Ok("signature").ContentLength("nine"), std::nullopt},
      {"Content-Length negative", Response::Ok("").ContentLength("-1"), std::nullopt},
      {"Content-Length past the limit", Response::Ok("").ContentLength("101"), std::nullopt},
      {"body past the limit", Response::Ok(std::string(101, 's')).WithoutContentLength(), std::nullopt},
      {"body at the limit", Response::Ok(std::string(100, 's')), std::string(100, 's')},
      {"not HTTP", Response::Raw("garbage\r\n\r\n"), std::nullopt},
  };

  // These fields get values no fetch would leave behind. The checks after the loop show that
  // FetchBytes changes none of them, and that the Aborting flag does not stop it.
  TwuWebUpdateAccess::Info(component) = {u"kept"};
  TwuWebUpdateAccess::FileSize(component) = 77;
  TwuWebUpdateAccess::DownloadedSize(component) = 55;
  TwuWebUpdateAccess::DownloadSize(component) = 33;
  TwuWebUpdateAccess::DownloadResult(component) = true;
  TwuWebUpdateAccess::Aborting(component) = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    server.Route("/file.exe.minisig", c.response);
    EXPECT_EQ(TwuWebUpdateAccess::FetchBytes(component, TestHttpServer::url("/file.exe.minisig"), 100),
              c.result);
    // Every connection must be released before the next row reroutes the same path.
    EXPECT_TRUE(server.WaitUntilIdle());
  }
  EXPECT_EQ(component.Info(), TextLines{u"kept"});
  EXPECT_EQ(component.FileSize(), 77);
  EXPECT_EQ(component.DownloadedSize(), 55u);
  EXPECT_EQ(TwuWebUpdateAccess::DownloadSize(component), 33u);
  EXPECT_TRUE(component.DownloadResult());
  EXPECT_TRUE(TwuWebUpdateAccess::Aborting(component));
  EXPECT_TRUE(events.progress.empty());
  EXPECT_EQ(events.errors, 0);
  EXPECT_EQ(host->process_messages, 0);
}

TEST_F(FetchBytes, UsesThePagesHostForABarePathAndTheComponentsCredentials) {
  // The route answers 401 with a Basic challenge until a request carries the expected
  // Authorization header. Two requests in total show that the first went without credentials and
  // the retry used them.
  server.Route("/dir/file.exe.minisig", [](const RecordedRequest& request) {
    if (request.head.find("\r\nAuthorization: Basic dTpw\r\n") != std::string::npos)
      return Response::Ok("sig");
    return Response::Status("HTTP/1.0 401 Unauthorized", "").Header("WWW-Authenticate: Basic realm=\"r\"");
  });
  // A bare path is resolved against this page's host.
  component.ProductInfo().SetURL(u"http://127.0.0.1/info.html");
  component.SetUserName(u"u");
  component.SetPassword(u"p");
  // Adding 65536 keeps the low 16 bits equal to the server's port. The fetch still reaching the
  // server shows that only those bits are used.
  component.SetHTTPPort(server.port() + 65536u);
  EXPECT_EQ(TwuWebUpdateAccess::FetchBytes(component, u"/dir/file.exe.minisig", 100), "sig");
  EXPECT_EQ(server.request_count(), 2u);

  // Nothing listens on this port, so the fetch yields nullopt.
  component.SetHTTPPort(RefusedPort());
  EXPECT_EQ(TwuWebUpdateAccess::FetchBytes(component, u"/dir/file.exe.minisig", 100), std::nullopt);
}

}  // namespace
}  // namespace wu::testing
