#pragma once
// The full path of the running program.

#include <string>

#include "platform/outcome.h"

namespace qz::platform {

// The path in UTF-8, or the system's error text. Linux: /proc/self/exe
// (already free of links); Windows: the module file name.
Outcome<std::string> currentExecutable();

}  // namespace qz::platform
