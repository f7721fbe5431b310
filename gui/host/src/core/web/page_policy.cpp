/*
 * Splices a policy element into an HTML text directly after its opening head tag, leaving the rest
 * of the document byte for byte as it was. The tag is found by a plain scan, not by an HTML
 * parser.
 */
#include "core/web/page_policy.h"

#include <cctype>

namespace qz::core {
namespace {

// The value written as a double-quoted attribute.
std::string attributeText(std::string_view value) {
    std::string out;
    for (const char c : value) {
        switch (c) {
        // One pass over the input, so the ampersand of an entity just written is not escaped
        // again.
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// Where the first opening <head> tag ends (just past its '>'), or npos.
std::size_t endOfHeadTag(std::string_view html) {
    // The bound leaves room for '<', four letters and the character after them, which keeps html[i
    // + 5] in range.
    for (std::size_t i = 0; i + 5 < html.size(); ++i) {
        if (html[i] != '<') continue;
        std::size_t k = 0;
        while (k < 4 && std::tolower(static_cast<unsigned char>(html[i + 1 + k])) == "head"[k]) ++k;
        if (k < 4) continue;
        const char after = html[i + 5];
        if (after != '>' && !std::isspace(static_cast<unsigned char>(after))) continue;  // <header>, <headline>
        const std::size_t close = html.find('>', i + 5);
        return close == std::string_view::npos ? std::string_view::npos : close + 1;
    }
    return std::string_view::npos;
}

}  // namespace

std::optional<std::string> withContentSecurityPolicy(std::string_view html, std::string_view policy) {
    const std::size_t at = endOfHeadTag(html);
    if (at == std::string_view::npos) return std::nullopt;
    std::string out(html.substr(0, at));
    out += "\n  <meta http-equiv=\"Content-Security-Policy\" content=\"" + attributeText(policy) + "\">";
    out += html.substr(at);
    return out;
}

}  // namespace qz::core
