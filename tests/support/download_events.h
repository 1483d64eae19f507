// Records the transfer's events on a component: every OnDownload with its arguments and the
// number of OnDownloadError events. A test may add an action to OnDownload (abort, throw).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "update_engine/model/wu_web_update.h"

namespace wu::testing {

struct Progress {
  std::int32_t total;
  std::int32_t downloaded;
  friend bool operator==(const Progress&, const Progress&) = default;
};

class DownloadEvents {
 public:
  // Assigns OnDownload and OnDownloadError of C; the recorder must outlive their use.
  void Attach(TwuWebUpdate& c) {
    c.SetOnDownload([this](TwuWebUpdate& sender, std::int32_t total, std::int32_t downloaded) {
      progress.push_back({total, downloaded});
      if (on_download) on_download(sender, total, downloaded);
    });
    c.SetOnDownloadError([this](TwuWebUpdate&) { ++errors; });
  }

  std::vector<Progress> progress;
  int errors = 0;
  TDownloadEvent on_download;
};

}  // namespace wu::testing
