#include "core/text.h"

#include <cstdio>

namespace qz::core {
namespace {

// Length of the white-space character (Unicode White_Space) at the start of
// `s`, or 0.
size_t whiteSpaceAt(std::string_view s) {
    if (s.empty()) return 0;
    const unsigned char c = static_cast<unsigned char>(s[0]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    static constexpr std::string_view kWide[] = {
        "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
        "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
        "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
    };
    for (auto w : kWide) {
        if (s.substr(0, w.size()) == w) return w.size();
    }
    return 0;
}

// Length of the white-space character that ends `s`, or 0.
size_t whiteSpaceBefore(std::string_view s) {
    for (size_t n = 1; n <= 3 && n <= s.size(); ++n) {
        const std::string_view tail = s.substr(s.size() - n);
        // The character must fill the whole tail: after "a b", the tail " b" starts with a space
        // of length 1, not 2, and is no match.
        if (whiteSpaceAt(tail) == n) return n;
    }
    return 0;
}

// Length of the valid UTF-8 sequence starting at `i`, or 0 when the bytes
// there do not start one. Follows the well-formed table of Unicode 3.9.
size_t validSequenceLength(std::string_view s, size_t i) {
    // Not bounds-checked, so `i` must be below `s.size()`.
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    const size_t left = s.size() - i;
    if (c < 0x80) return 1;
    auto cont = [&](size_t k, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return k < s.size() && b(k) >= lo && b(k) <= hi;
    };
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) return left >= 2 && cont(i + 1) ? 2 : 0;
    // A second byte below A0 would be overlong: E0 80 80 would spell U+0000 in three bytes.
    if (c == 0xE0) return left >= 3 && cont(i + 1, 0xA0, 0xBF) && cont(i + 2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return left >= 3 && cont(i + 1) && cont(i + 2) ? 3 : 0;
    // Stopping at 9F keeps the surrogates out; ED A0 80 would be U+D800.
    if (c == 0xED) return left >= 3 && cont(i + 1, 0x80, 0x9F) && cont(i + 2) ? 3 : 0;
    if (c == 0xF0) return left >= 4 && cont(i + 1, 0x90, 0xBF) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return left >= 4 && cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    // Stopping at 8F keeps to the last code point, U+10FFFF; F4 90 80 80 would be U+110000.
    if (c == 0xF4) return left >= 4 && cont(i + 1, 0x80, 0x8F) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    return 0;
}

// Length of the maximal prefix of an ill-formed sequence at `i` (the bytes
// that one U+FFFD replaces, per the "maximal subpart" practice).
size_t invalidPrefixLength(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) need = 1;
    else if (c == 0xE0) {
        need = 2;
        lo = 0xA0;
    } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) need = 2;
    else if (c == 0xED) {
        need = 2;
        hi = 0x9F;
    } else if (c == 0xF0) {
        need = 3;
        lo = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3) need = 3;
    else if (c == 0xF4) {
        need = 3;
        hi = 0x8F;
    } else return 1;
    size_t n = 1;
    for (size_t k = 0; k < need; ++k) {
        const size_t at = i + 1 + k;
        if (at >= s.size()) break;
        const unsigned char lo_k = k == 0 ? lo : 0x80;
        const unsigned char hi_k = k == 0 ? hi : 0xBF;
        if (b(at) < lo_k || b(at) > hi_k) break;
        ++n;
    }
    return n;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = validSequenceLength(bytes, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string lossyUtf8(std::string_view bytes) {
    std::string out;
    // Only a first guess: a single bad byte grows to three.
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = validSequenceLength(bytes, i);
        if (n > 0) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            out.append("\xEF\xBF\xBD");
            i += invalidPrefixLength(bytes, i);
        }
    }
    return out;
}

std::string toLossyUtf8(std::string bytes) {
    if (isValidUtf8(bytes)) return bytes;
    return lossyUtf8(bytes);
}

std::string quotedEscaped(std::string_view bytes) {
    std::string out = "\"";
    char buf[8];
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = validSequenceLength(bytes, i);
        if (n == 0) {
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(bytes[i]));
            out += buf;
            // Moves one byte, not one sequence, so each bad byte shows its own value.
            ++i;
            continue;
        }
        if (n == 1) {
            const char c = bytes[i];
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
                    out += buf;
                } else {
                    out += c;
                }
            }
        } else {
            // Longer characters are copied unchanged; only ASCII is escaped.
            out.append(bytes.substr(i, n));
        }
        i += n;
    }
    out += "\"";
    return out;
}

std::filesystem::path pathFromUtf8(std::string_view utf8) {
    // The `u8string` marks the bytes as UTF-8; a plain `std::string` would be read in the system's
    // narrow encoding, which on Windows is a code page.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string pathToUtf8(const std::filesystem::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

// The answer is a view into the caller's bytes, which must outlive it. Text of white space alone
// ends up empty, where both helpers answer 0 and the loops stop.
std::string_view trimUnicodeWhitespace(std::string_view text) {
    while (std::size_t n = whiteSpaceAt(text)) text.remove_prefix(n);
    while (std::size_t n = whiteSpaceBefore(text)) text.remove_suffix(n);
    return text;
}

}  // namespace qz::core
