/*
 * Prints the page's fields as name=value lines, then a Signature line only when a verdict exists,
 * then the check's result. Every line goes through Output::Summary, so quiet mode keeps them, and
 * every value is escaped.
 */
#include "tools/wu-check/summary.h"

#include <utility>

#include "tools/wu-check/escape.h"
#include "update_engine/text/utf.h"

namespace wu::check_tool {

void PrintSummary(Output& Out, const TwuWebUpdate& Component,
                  const std::optional<authenticity::Verdict>& Signature, bool Result) {
  // The order of this table is the order of the printed lines.
  const std::pair<const char*, const Text*> fields[] = {
      {"ProductName", &Component.ProductName()},
      {"ProductVersion", &Component.ProductVersion()},
      {"UpdateURL", &Component.UpdateURL()},
      {"ClientFileName", &Component.ClientFileName()},
      {"RunParameters", &Component.RunParameters()},
      {"Author", &Component.Author()},
      {"EMail", &Component.EMail()},
      {"RedirectionURL", &Component.RedirectionURL()},
  };
  for (const auto& [name, value] : fields) Out.Summary(std::string(name) + "=" + EscapeForOutput(*value));
  if (Signature) {
    Out.Summary(Signature->valid ? std::string("Signature=valid")
                                 : "Signature=invalid: " + EscapeForOutput(FromUtf8(Signature->reason)));
  }
  Out.Summary(std::string("result=") + (Result ? "true" : "false"));
}

}  // namespace wu::check_tool
