// Finding the tag of a line on the information page.
#pragma once

#include <optional>
#include <string_view>

#include "update_engine/model/wu_types.h"

namespace wu {

// The tag name of the line, or nothing when the line holds no "META NAME" (searched with letter
// case). Only the first marker counts. The two characters after the marker (normally =") are
// skipped whatever they are; the name is the quoted text that starts right after them.
std::optional<Text> TagNameOf(std::u16string_view Line);

}  // namespace wu
