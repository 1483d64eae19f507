// The eight release fields of the component, as one value that tests compare and print.
#pragma once

#include <ostream>

#include "update_engine/model/wu_web_update.h"

namespace wu {

// Members in the order in which the page's tags are compared with the tag settings.
struct PageFields {
  Text ProductName = {};
  Text ClientFileName = {};
  Text ProductVersion = {};
  Text Author = {};
  Text EMail = {};
  Text UpdateURL = {};
  Text RedirectionURL = {};
  Text RunParameters = {};

  static PageFields Of(const TwuWebUpdate& c);
  friend bool operator==(const PageFields&, const PageFields&) = default;
};

void PrintTo(const PageFields& fields, std::ostream* os);

}  // namespace wu
