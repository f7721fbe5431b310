#include "platform/posix/final_response.h"

#include <cctype>
#include <charconv>
#include <string_view>

namespace qz::platform {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view lowerPrefix) {
    if (text.size() < lowerPrefix.size()) return false;
    for (size_t i = 0; i < lowerPrefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != lowerPrefix[i]) return false;
    }
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

void FinalResponse::onHeaderLine(const char* data, std::size_t size) {
    const std::string_view line(data, size);
    if (line.substr(0, 5) == "HTTP/") {
        const size_t space = line.find(' ');
        current_ = 0;
        if (space != std::string_view::npos) {
            const std::string_view code = line.substr(space + 1, 3);
            // Without digits after the blank, current_ keeps the 0 set above; "HTTP/2 200" gives
            // 200.
            std::from_chars(code.data(), code.data() + code.size(), current_);
        }
        currentHasLocation_ = false;
        currentLength_.reset();
    } else if (startsWithNoCase(line, "location:")) {
        currentHasLocation_ = true;
    } else if (startsWithNoCase(line, "content-length:")) {
        const std::string_view value = trimmed(line.substr(15));
        std::uint64_t length = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
        // The number must fill the whole value: "12, 12" stops at the comma, so the length stays
        // unset, as it does when 64 bits overflow.
        if (ec == std::errc() && end == value.data() + value.size()) currentLength_ = length;
    } else if (line == "\r\n" || line == "\n") {
        const bool interim = current_ >= 100 && current_ <= 199;
        // A 3xx without Location, such as a plain 304, leads nowhere and counts as final.
        const bool followedRedirect = current_ >= 300 && current_ <= 399 && currentHasLocation_;
        if (!interim && !followedRedirect) {
            seen = true;
            status = current_;
            contentLength = currentLength_;
        }
    }
}

}  // namespace qz::platform
