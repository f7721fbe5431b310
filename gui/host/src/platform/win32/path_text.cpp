/*
 * Converts paths to and from UTF-16 by copying code units one for one, so even unpaired surrogates
 * in a file name survive the round trip.
 */
#include "platform/path_text.h"

namespace qz::platform {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows paths are UTF-16");

std::filesystem::path pathFromUtf16(std::u16string_view text) {
    return std::filesystem::path(std::wstring(text.begin(), text.end()));
}

std::u16string utf16FromPath(const std::filesystem::path& path) {
    const std::wstring& native = path.native();
    return std::u16string(native.begin(), native.end());
}

}  // namespace qz::platform
