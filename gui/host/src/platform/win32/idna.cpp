#include "platform/idna.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <vector>

namespace qz::platform {
namespace {

// An ASCII-compatible label ("xn--...") must be valid Punycode that decodes
// to a label which encodes back to the same text. Some IdnToAscii versions
// pass such labels through unchecked.
bool aceLabelsDecode(const std::vector<wchar_t>& ascii) {
    size_t start = 0;
    const size_t end = ascii.size() && ascii.back() == L'\0' ? ascii.size() - 1 : ascii.size();
    while (start <= end) {
        size_t stop = start;
        while (stop < end && ascii[stop] != L'.') ++stop;
        const std::wstring label(ascii.begin() + static_cast<std::ptrdiff_t>(start),
                                 ascii.begin() + static_cast<std::ptrdiff_t>(stop));
        if (label.size() >= 4 && std::towlower(label[0]) == L'x' && std::towlower(label[1]) == L'n' &&
            label[2] == L'-' && label[3] == L'-') {
            wchar_t decoded[256] = {};
            const int n = IdnToUnicode(0, label.c_str(), static_cast<int>(label.size()), decoded, 256);
            if (n <= 0) return false;
            wchar_t again[256] = {};
            const int m = IdnToAscii(0, decoded, n, again, 256);
            if (m <= 0 || _wcsnicmp(again, label.c_str(), label.size()) != 0 ||
                static_cast<size_t>(m) != label.size()) {
                return false;
            }
            bool beyondAscii = false;
            for (int i = 0; i < n; ++i) beyondAscii = beyondAscii || decoded[i] > 0x7F;
            if (!beyondAscii) return false;
        }
        start = stop + 1;
    }
    return true;
}

}  // namespace

std::optional<std::string> domainToAscii(std::string_view utf8Domain) {
    if (utf8Domain.empty() || utf8Domain.find('\0') != std::string_view::npos) return std::nullopt;
    // The first call only measures, and refuses malformed UTF-8. The length is explicit, so no
    // terminator is counted or converted.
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
    if (!aceLabelsDecode(ascii)) return std::nullopt;
    std::string out;
    out.reserve(ascii.size());
    for (const wchar_t c : ascii) {
        // Checked before the cast, which would otherwise cut a wider character down to a wrong
        // byte.
        if (c > 0x7F) return std::nullopt;
        out += static_cast<char>(std::towlower(c));
    }
    return out;
}

}  // namespace qz::platform
