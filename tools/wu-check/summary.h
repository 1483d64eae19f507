// The summary wu-check prints after the check: what the page said, the signature of the
// downloaded file, and the check's result.
#pragma once

#include <optional>

#include "tools/wu-check/output.h"
#include "update_engine/authenticity/minisign_verify.h"
#include "update_engine/model/wu_web_update.h"

namespace wu::check_tool {

// Signature is the verdict on the downloaded file, when one was checked.
void PrintSummary(Output& Out, const TwuWebUpdate& Component,
                  const std::optional<authenticity::Verdict>& Signature, bool Result);

}  // namespace wu::check_tool
