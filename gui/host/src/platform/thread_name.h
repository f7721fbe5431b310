#pragma once
// Names the calling thread, as debuggers and process listings show it.

#include <string>

namespace qz::platform {

void setCurrentThreadName(const std::string& name);

}  // namespace qz::platform
