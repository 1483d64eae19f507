// Printing texts that come from a web page: never a raw control character on the terminal.
#pragma once

#include <string>

#include "update_engine/model/wu_types.h"

namespace wu::check_tool {

// UTF-8 of Value with every control character (U+0000-U+001F, U+007F-U+009F) and the backslash
// written as an escape: \\, \t, \n, \r, \xHH for the other C0 controls and DEL, \uHHHH for C1.
std::string EscapeForOutput(const Text& Value);

}  // namespace wu::check_tool
