/*
 * Admits each address once and no more than kMaxPages in all, which ends redirection loops and
 * long chains.
 */
#include "update_engine/page/page_trail.h"

#include <algorithm>

namespace wu {

bool PageTrail::Admit(const Text& Address) {
  if (addresses_.size() >= kMaxPages) return false;
  if (std::find(addresses_.begin(), addresses_.end(), Address) != addresses_.end()) return false;
  addresses_.push_back(Address);
  return true;
}

}  // namespace wu
