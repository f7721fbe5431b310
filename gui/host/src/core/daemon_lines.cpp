/*
 * Trims Unicode white space from UTF-8 text and cuts pairing output into lines. feed collects
 * chunks in pending_ and hands each complete line to take, which validates before it trims,
 * because the decoding has no bounds checks of its own. finish hands over the unterminated rest
 * and closes the reader to further input.
 */
#include "core/daemon_lines.h"

#include "core/text.h"

namespace qz::core {
namespace {

bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Decodes the code point of valid UTF-8 starting at `i`; sets `length`.
char32_t decodeAt(std::string_view s, std::size_t i, std::size_t& length) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and the
    // comparisons below would take them for ASCII.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) { length = 1; return c; }
    if (c < 0xE0) { length = 2; return (char32_t(c & 0x1F) << 6) | (b(i + 1) & 0x3F); }
    if (c < 0xF0) {
        length = 3;
        // The bytes E3 80 80 give 3 << 12, which is U+3000.
        return (char32_t(c & 0x0F) << 12) | (char32_t(b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
    }
    length = 4;
    return (char32_t(c & 0x07) << 18) | (char32_t(b(i + 1) & 0x3F) << 12) | (char32_t(b(i + 2) & 0x3F) << 6) |
           (b(i + 3) & 0x3F);
}

}  // namespace

std::string_view trimUnicodeWhitespace(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t n = 0;
        if (!isWhiteSpace(decodeAt(text, begin, n))) break;
        begin += n;
    }
    std::size_t end = text.size();
    // Works backwards one character at a time, stepping over continuation bytes to the lead byte.
    // For "a" followed by E3 80 80, start moves from 3 to 1, U+3000 is decoded there and end
    // becomes 1.
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t n = 0;
        if (!isWhiteSpace(decodeAt(text, start, n))) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

bool PairLineReader::take(std::string_view line) {
    if (!isValidUtf8(line)) {
        stopped_ = true;
        return false;
    }
    const std::string_view trimmed = trimUnicodeWhitespace(line);
    if (!trimmed.empty()) emit_(std::string(trimmed));
    return true;
}

bool PairLineReader::feed(std::string_view chunk) {
    if (stopped_) return false;
    pending_.append(chunk);
    std::size_t start = 0;
    for (std::size_t nl; (nl = pending_.find('\n', start)) != std::string::npos; start = nl + 1) {
        std::string_view line(pending_.data() + start, nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!take(line)) {
            pending_.clear();
            return false;
        }
    }
    // Erased once, after the loop, because the line views and offsets above point into pending_.
    pending_.erase(0, start);
    return true;
}

void PairLineReader::finish() {
    // A "\r" at the end needs no special step here, as the trimming counts it as white space.
    if (!stopped_ && !pending_.empty()) take(pending_);
    pending_.clear();
    stopped_ = true;
}

}  // namespace qz::core
