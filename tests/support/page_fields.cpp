/*
 * Gathers the component's eight release fields into a PageFields value, so a test compares them in
 * one equality check. PrintTo is the hook GoogleTest uses to print such a value when an assertion
 * fails.
 */
#include "tests/support/page_fields.h"

#include "update_engine/text/utf.h"

namespace wu {

PageFields PageFields::Of(const TwuWebUpdate& c) {
  // The order of the getters must match the order of the members, because the value is built by
  // aggregate initialization.
  return {c.ProductName(), c.ClientFileName(), c.ProductVersion(), c.Author(),
          c.EMail(),       c.UpdateURL(),      c.RedirectionURL(), c.RunParameters()};
}

// Empty fields are left out, so a value with only ProductName set prints as { ProductName="Sample
// Viewer" }, and an all-empty value prints as "{ }".
void PrintTo(const PageFields& fields, std::ostream* os) {
  const std::pair<const char*, const Text*> named[] = {{"ProductName", &fields.ProductName},
                                                       {"ClientFileName", &fields.ClientFileName},
                                                       {"ProductVersion", &fields.ProductVersion},
                                                       {"Author", &fields.Author},
                                                       {"EMail", &fields.EMail},
                                                       {"UpdateURL", &fields.UpdateURL},
                                                       {"RedirectionURL", &fields.RedirectionURL},
                                                       {"RunParameters", &fields.RunParameters}};
  *os << '{';
  for (const auto& [name, value] : named) {
    if (!value->empty()) *os << ' ' << name << "=\"" << ToUtf8(*value) << '"';
  }
  *os << " }";
}

}  // namespace wu
