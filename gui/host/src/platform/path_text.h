#pragma once
// Paths to and from UTF-16 text, the form the desktop toolkit holds text in.
// Windows paths are UTF-16 themselves, so there the conversion is exact both
// ways, including names that are not valid Unicode (an unpaired surrogate is
// a legal file-name character there). Going through a narrow string instead
// would read the bytes in the ANSI code page and lose every character
// outside it.

#include <filesystem>
#include <string>
#include <string_view>

namespace qz::platform {

// Windows: the UTF-16 units as they are. POSIX: UTF-8, each unpaired
// surrogate written as U+FFFD.
std::filesystem::path pathFromUtf16(std::u16string_view text);

// Windows: the path's UTF-16 units as they are. POSIX: the path's bytes read
// as UTF-8, each invalid sequence shown as U+FFFD. Never throws.
std::u16string utf16FromPath(const std::filesystem::path& path);

}  // namespace qz::platform
