// Whether a published version is newer than the current one, under each version format.
#pragma once

#include <string_view>

namespace wu {

// Dotted whole numbers, compared pair by pair from the left; a component that does not convert
// counts as 0. There is one pass per component of the current version; once the published
// version has run out of dots its last component stays and meets every further current one.
bool StandardVersionIsNewer(std::u16string_view Current, std::u16string_view Published);

// Plain text order by UTF-16 code unit, without case folding or locale.
bool StringVersionIsNewer(std::u16string_view Current, std::u16string_view Published);

// Decimal numbers; false when either text does not convert (the current one is converted first
// and the published one is not looked at when it fails).
bool NumberVersionIsNewer(std::u16string_view Current, std::u16string_view Published);

}  // namespace wu
