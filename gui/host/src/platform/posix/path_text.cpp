#include "platform/path_text.h"
#include "platform/utf16_text.h"

#include <utility>

namespace qz::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point of the valid UTF-8 sequence at the start of `in` and its
// length, or length 0 when the sequence there is not valid UTF-8.
std::pair<char32_t, std::size_t> decodeOne(std::string_view in) {
    // Reads in[0] unchecked: callers must pass a non-empty view.
    const auto b = static_cast<unsigned char>(in[0]);
    if (b < 0x80) return {b, 1};
    std::size_t len = 0;
    char32_t c = 0;
    char32_t min = 0;
    if (b >= 0xC2 && b <= 0xDF) len = 2, c = b & 0x1F, min = 0x80;
    else if (b >= 0xE0 && b <= 0xEF) len = 3, c = b & 0x0F, min = 0x800;
    else if (b >= 0xF0 && b <= 0xF4) len = 4, c = b & 0x07, min = 0x10000;
    else return {0, 0};
    if (in.size() < len) return {0, 0};
    for (std::size_t k = 1; k < len; ++k) {
        const auto cont = static_cast<unsigned char>(in[k]);
        if ((cont & 0xC0) != 0x80) return {0, 0};
        c = (c << 6) | (cont & 0x3F);
    }
    // The minimum refuses overlong forms: E0 80 80 has the right shape but decodes to 0, below
    // 0x800.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
    return {c, len};
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        // U+1F600 leaves 0xF600, whose upper bits give D83D and lower ten DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

}  // namespace

std::filesystem::path pathFromUtf16(std::u16string_view text) { return std::filesystem::path(utf8FromUtf16(text)); }

std::u16string utf16FromPath(const std::filesystem::path& path) {
    std::string_view bytes = path.native();
    std::u16string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const auto [c, len] = decodeOne(bytes);
        appendUtf16(out, len == 0 ? kReplacement : c);
        // Skipping a single bad byte resumes decoding at the next one, so valid text after it is
        // kept.
        bytes.remove_prefix(len == 0 ? 1 : len);
    }
    return out;
}

}  // namespace qz::platform
