/*
 * The headless host throws a runtime_error whenever an information dialog is requested.
 */
#include <stdexcept>

#include "update_engine/model/wu_host.h"

namespace wu {

std::unique_ptr<TwuInfoDialog> TwuHeadlessHost::CreateInfoDialog() {
  throw std::runtime_error("the information dialog cannot be shown: this host has no windows");
}

}  // namespace wu
