#pragma once
// UTF-8 text (the core's) as the UTF-16 text the Windows API takes.

#include <string>
#include <string_view>

namespace qz::platform {

// Invalid UTF-8 sequences become U+FFFD, as the system's own conversion does.
std::wstring widen(std::string_view utf8);

}  // namespace qz::platform
