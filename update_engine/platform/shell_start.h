// Starting the downloaded update file, in the shape of the platform's shell call.
#pragma once

#include <cstdint>

#include "update_engine/model/wu_types.h"

namespace wu::platform {

constexpr int SW_SHOWNORMAL = 1;

// Opens File with Verb ("open") and Parameters as the desktop does. The result is greater than 32
// on success. Linux: an ELF executable or a "#!" script is started directly, in a session of its
// own, with Parameters split into words like a POSIX shell would but with no expansion; any
// other file goes to the desktop's opener without parameters.
std::intptr_t ShellExecute(std::uintptr_t OwnerWindow, const Text& Verb, const Text& File,
                           const Text& Parameters, const Text& Directory, int ShowCommand);

}  // namespace wu::platform
