#pragma once
// Facts fixed when the program is built.

namespace qz::core {

// True only in a development build; false in every release build.
constexpr bool isDevBuild() {
#if defined(QZ_DEV_BUILD) && QZ_DEV_BUILD
    return true;
#else
    return false;
#endif
}

}  // namespace qz::core
