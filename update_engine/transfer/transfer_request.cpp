// Opening and sending the request of a transfer.
#include "update_engine/model/wu_web_update.h"
#include "update_engine/platform/http_client.h"
#include "update_engine/transfer/internet_handles.h"

namespace wu {

void TwuWebUpdate::SendTransferRequest(const Text& URL, const Text& UserName, const Text& Password,
                                       transfer::InternetHandles& Handles) {
  Text host;
  Text path;
  SplitURL(URL, host, path);
  if (host.empty()) {
    // A bare path is fetched from the server of the information page.
    Text page_path;
    SplitURL(FProductInfo->URL(), host, page_path);
  }
  const auto port = static_cast<std::uint16_t>(FHTTPPort & 0xFFFF);
  Handles.root = platform::InternetOpen(u"TwuWebUpdate");
  Handles.connection = platform::InternetConnect(*Handles.root, host, port, UserName, Password);
  Handles.request = platform::HttpOpenRequest(*Handles.connection, u"GET", path, u"HTTP/1.0", u"*/*", true);
  platform::HttpSendRequest(*Handles.request);
}

}  // namespace wu
