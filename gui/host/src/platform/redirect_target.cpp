/*
 * Resolves a Location value against a base address by testing its forms in order, from a full
 * address down to a relative path. The order matters: "//" must be tested before a single leading
 * '/', which it would also match.
 */
#include "platform/redirect_target.h"

#include <cctype>
#include <string_view>

namespace qz::platform {
namespace {

// The length of "scheme:" at the start, or 0 when there is no scheme.
size_t schemeLength(std::string_view s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return 0;
    for (size_t i = 1; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ':') return i + 1;
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return 0;
    }
    return 0;
}

}  // namespace

std::string redirectTarget(const std::string& base, const std::string& location) {
    if (schemeLength(location) > 0) return location;
    std::string_view b(base);
    // When there is no '#', find returns npos and substr keeps the whole address.
    b = b.substr(0, b.find('#'));
    const size_t scheme = schemeLength(b);
    if (location.rfind("//", 0) == 0) return std::string(b.substr(0, scheme)) + location;
    // scheme://authority, then the path from the first '/', '?' after it.
    size_t pathStart = b.size();
    if (b.substr(scheme, 2) == "//") {
        const size_t end = b.find_first_of("/?", scheme + 2);
        if (end != std::string_view::npos) pathStart = end;
    } else {
        pathStart = scheme;
    }
    const std::string_view origin = b.substr(0, pathStart);
    if (!location.empty() && location[0] == '/') return std::string(origin) + location;
    const std::string_view withoutQuery = b.substr(0, b.find('?'));
    if (location.empty()) return std::string(b);
    if (location[0] == '?') return std::string(withoutQuery) + location;
    const std::string_view path = withoutQuery.substr(pathStart);
    const size_t lastSlash = path.rfind('/');
    const std::string folder = lastSlash == std::string_view::npos ? "/" : std::string(path.substr(0, lastSlash + 1));
    return std::string(origin) + folder + location;
}

}  // namespace qz::platform
