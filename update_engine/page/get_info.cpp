// Reading the information page and the pages it redirects to.
#include "update_engine/model/wu_web_update.h"
#include "update_engine/page/page_trail.h"

namespace wu {

void TwuWebUpdate::GetInfo() {
  PageTrail trail;
  for (;;) {
    // The client file name and the redirection survive until the next parse, so a failed read
    // of a redirected page leaves the failing address and the redirecting page's file name.
    FProductVersion.clear();
    FUpdateURL.clear();
    FAuthor.clear();
    FEMail.clear();
    FProductName.clear();
    FRunParameters.clear();

    const Text address = FRedirectionURL.empty() ? FProductInfo->URL() : FRedirectionURL;
    if (!trail.Admit(address)) {
      // A chain that is too long or comes back to a page it read fails like a page that could
      // not be read.
      FDownloadResult = false;
      DoDownloadError();
      return;
    }

    HTTPDownload(address, FUserName, FPassword, false, false, Text());
    if (!FDownloadResult) return;
    ParseInfo();
    if (FRedirectionURL.empty()) return;
  }
}

}  // namespace wu
