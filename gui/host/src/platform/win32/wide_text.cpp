/*
 * Converts UTF-8 to UTF-16 in two passes, one to measure and one to fill.
 */
#include "platform/win32/wide_text.h"

#include <windows.h>

namespace qz::platform {

std::wstring widen(std::string_view utf8) {
    // MultiByteToWideChar treats a zero length as an error, so empty text returns early.
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

}  // namespace qz::platform
