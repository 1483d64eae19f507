// The information page reader: bytes to text, text to lines, lines to the release fields.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "tests/support/wu_access.h"
#include "update_engine/text/text_lines.h"

namespace {

// A field is at most 254 characters taken from before a double quote.
void CheckField(const wu::Text& field) {
  if (field.size() > 254 || field.find(u'"') != wu::Text::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using wu::TwuWebUpdateAccess;
  const wu::TextLines lines = wu::SplitLines(wu::fuzz::TextOf(wu::fuzz::Bytes(data, size)));
  for (const wu::Text& line : lines) {
    if (line.find_first_of(u"\r\n") != wu::Text::npos || line.find(u'\0') != wu::Text::npos) std::abort();
    CheckField(TwuWebUpdateAccess::ExtractContent(line));
  }

  static wu::TwuWebUpdate component;
  TwuWebUpdateAccess::Info(component) = lines;
  TwuWebUpdateAccess::ParseInfo(component);
  for (const wu::Text* field :
       {&component.ProductName(), &component.ClientFileName(), &component.ProductVersion(),
        &component.Author(), &component.EMail(), &component.UpdateURL(), &component.RedirectionURL(),
        &component.RunParameters()}) {
    CheckField(*field);
  }
  return 0;
}
