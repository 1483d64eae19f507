// Splitting a text into lines.
#pragma once

#include <string_view>

#include "update_engine/model/wu_types.h"

namespace wu {

// The lines of Text: CR LF, a lone CR and a lone LF each end a line; a final line without a
// break is a line; a break at the very end adds no empty line; a NUL ends the text.
TextLines SplitLines(std::u16string_view text);

}  // namespace wu
