// The pages one reading of the information page has asked for, so that a chain of redirections
// cannot go on without end.
#pragma once

#include <cstddef>
#include <vector>

#include "update_engine/model/wu_types.h"

namespace wu {

class PageTrail {
 public:
  // Pages read in one chain at most, the first page included.
  static constexpr std::size_t kMaxPages = 8;

  // Records the address and returns true when it may be read: fewer than kMaxPages addresses
  // were admitted before and none of them equals it (compared exactly, code unit by code unit).
  bool Admit(const Text& Address);

 private:
  std::vector<Text> addresses_;
};

}  // namespace wu
