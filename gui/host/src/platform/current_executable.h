#pragma once
// The full path of the running program.

#include <string>

namespace qz::platform {

struct ExecutablePath {
    bool ok = false;
    std::string path;   // UTF-8, when ok
    std::string error;  // the system's error text, when not
};

// Linux: /proc/self/exe (already free of links); Windows: the module file name.
ExecutablePath currentExecutable();

}  // namespace qz::platform
