/*
 * Converts between bytes and padded Base64, four characters to three bytes, by way of a 24-bit
 * number per group. The decoder refuses the whole text at the first flaw and never returns a
 * partial result. Empty input gives empty output in both directions.
 */
#include "core/updater/base64.h"

namespace qz::core::updater {
namespace {

constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// An "=" is no digit and yields -1, so padding anywhere but in the counted end positions fails the
// decode.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::optional<std::string> decodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::size_t padding = 0;
        // "QQ==" has two padding characters and makes 0x410000, whose low 16 bits are zero, so it
        // decodes to "A". "QR==" makes 0x411000 and is refused.
        if (last) {
            if (text[i + 3] == '=') ++padding;
            if (padding == 1 && text[i + 2] == '=') ++padding;
        }
        unsigned value = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            int v = 0;
            if (k < 4 - padding) {
                v = sextet(text[i + k]);
                if (v < 0) return std::nullopt;
            }
            value = (value << 6) | static_cast<unsigned>(v);
        }
        // Bits the padding leaves over must be zero.
        if ((padding == 1 && (value & 0xff) != 0) || (padding == 2 && (value & 0xffff) != 0)) return std::nullopt;
        out.push_back(static_cast<char>((value >> 16) & 0xff));
        if (padding < 2) out.push_back(static_cast<char>((value >> 8) & 0xff));
        if (padding < 1) out.push_back(static_cast<char>(value & 0xff));
    }
    return out;
}

std::string encodeBase64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The last group may hold one or two bytes, and zeros fill the rest: "A" becomes 0x410000,
        // digits 16 and 16, written "QQ==".
        const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        unsigned value = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            value = (value << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        out.push_back(kAlphabet[(value >> 18) & 63]);
        out.push_back(kAlphabet[(value >> 12) & 63]);
        out.push_back(n > 1 ? kAlphabet[(value >> 6) & 63] : '=');
        out.push_back(n > 2 ? kAlphabet[value & 63] : '=');
    }
    return out;
}

}  // namespace qz::core::updater
