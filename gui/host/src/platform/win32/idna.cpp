#include "platform/idna.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <vector>

namespace qz::platform {

std::optional<std::string> domainToAscii(std::string_view utf8Domain) {
    if (utf8Domain.empty() || utf8Domain.find('\0') != std::string_view::npos) return std::nullopt;
    const int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8Domain.data(),
                                               static_cast<int>(utf8Domain.size()), nullptr, 0);
    if (wideLength <= 0) return std::nullopt;
    std::vector<wchar_t> wide(static_cast<size_t>(wideLength));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8Domain.data(), static_cast<int>(utf8Domain.size()),
                        wide.data(), wideLength);
    // Flags 0: unassigned code points refused, no STD3 restriction.
    const int asciiLength = IdnToAscii(0, wide.data(), wideLength, nullptr, 0);
    if (asciiLength <= 0) return std::nullopt;
    std::vector<wchar_t> ascii(static_cast<size_t>(asciiLength));
    if (IdnToAscii(0, wide.data(), wideLength, ascii.data(), asciiLength) <= 0) return std::nullopt;
    std::string out;
    out.reserve(ascii.size());
    for (const wchar_t c : ascii) {
        if (c > 0x7F) return std::nullopt;
        out += static_cast<char>(std::towlower(c));
    }
    return out;
}

}  // namespace qz::platform
