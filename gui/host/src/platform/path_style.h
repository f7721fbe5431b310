#pragma once
// Which path rules the system this build runs on reads paths by.

namespace qz::platform {

#ifdef _WIN32
inline constexpr bool kWindowsPaths = true;
#else
inline constexpr bool kWindowsPaths = false;
#endif

}  // namespace qz::platform
