#include "core/web/url_policy.h"

#include <string>

#include "core/ascii.h"
#include "core/web/url_host.h"

namespace qz::core {
namespace {

using url::HostParse;

using ascii::isAlpha;
using ascii::isDigit;
bool isSlash(char c) { return c == '/' || c == '\\'; }

// Leading and trailing C0 controls and spaces are stripped; tabs and line
// breaks are removed wherever they are.
std::string preprocess(std::string_view input) {
    size_t begin = 0, end = input.size();
    while (begin < end && static_cast<unsigned char>(input[begin]) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(input[end - 1]) <= 0x20) --end;
    std::string out;
    out.reserve(end - begin);
    for (size_t i = begin; i < end; ++i) {
        const char c = input[i];
        if (c != '\t' && c != '\n' && c != '\r') out += c;
    }
    return out;
}

bool isSpecial(const std::string& scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
           scheme == "file";
}

// The authority state and the host and port states, over the text after the
// slashes. Answers how the host parsed (the port can only fail).
HostParse parseAuthority(std::string_view rest, bool special) {
    size_t end = 0;
    while (end < rest.size()) {
        const char c = rest[end];
        if (c == '/' || c == '?' || c == '#' || (special && c == '\\')) break;
        ++end;
    }
    std::string_view authority = rest.substr(0, end);

    // The last `@` ends the credentials; what follows is host and port.
    std::string_view hostPort = authority;
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
        hostPort = authority.substr(at + 1);
        if (hostPort.empty()) return HostParse::Failure;
    }

    bool insideBrackets = false;
    size_t colon = std::string_view::npos;
    for (size_t i = 0; i < hostPort.size(); ++i) {
        const char c = hostPort[i];
        if (c == ':' && !insideBrackets) {
            colon = i;
            break;
        }
        if (c == '[') insideBrackets = true;
        if (c == ']') insideBrackets = false;
    }

    const std::string_view host = hostPort.substr(0, colon);
    if (colon != std::string_view::npos && host.empty()) return HostParse::Failure;
    if (colon == std::string_view::npos && special && host.empty()) return HostParse::Failure;

    const HostParse parsed = special ? url::parseSpecialHost(host) : url::parseOpaqueHost(host);
    if (parsed != HostParse::Ok) return parsed;

    if (colon != std::string_view::npos) {
        unsigned long port = 0;
        for (char c : hostPort.substr(colon + 1)) {
            if (!isDigit(c)) return HostParse::Failure;
            port = port * 10 + static_cast<unsigned long>(c - '0');
            if (port > 65535) return HostParse::Failure;
        }
    }
    return HostParse::Ok;
}

// file: URLs carry a host only after two slashes; a Windows drive letter
// there is a path, and an empty host is allowed.
HostParse parseFileRest(std::string_view rest) {
    if (rest.size() < 2 || !isSlash(rest[0]) || !isSlash(rest[1])) return HostParse::Ok;
    rest.remove_prefix(2);
    size_t end = 0;
    while (end < rest.size() && !isSlash(rest[end]) && rest[end] != '?' && rest[end] != '#') ++end;
    const std::string_view host = rest.substr(0, end);
    if (host.empty()) return HostParse::Ok;
    if (host.size() == 2 && isAlpha(host[0]) && (host[1] == ':' || host[1] == '|')) return HostParse::Ok;
    return url::parseSpecialHost(host);
}

}  // namespace

UrlVerdict judgeUrl(std::string_view raw) {
    const std::string input = preprocess(raw);

    // Scheme: an ASCII letter, then letters, digits, + - or ., ended by ':'.
    // Without a base URL, anything else does not parse.
    if (input.empty() || !isAlpha(input[0])) return UrlVerdict::Unparseable;
    std::string scheme;
    size_t i = 0;
    for (; i < input.size(); ++i) {
        const char c = input[i];
        if (c == ':') break;
        if (!(isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.')) return UrlVerdict::Unparseable;
        scheme += ascii::toLower(c);
    }
    if (i == input.size()) return UrlVerdict::Unparseable;
    std::string_view rest = std::string_view(input).substr(i + 1);

    HostParse host = HostParse::Ok;
    if (scheme == "file") {
        host = parseFileRest(rest);
    } else if (isSpecial(scheme)) {
        // Any run of slashes and backslashes introduces the authority.
        while (!rest.empty() && isSlash(rest.front())) rest.remove_prefix(1);
        host = parseAuthority(rest, true);
    } else if (rest.size() >= 2 && rest[0] == '/' && rest[1] == '/') {
        host = parseAuthority(rest.substr(2), false);
    }  // else: a path or an opaque path, which always parses

    if (host != HostParse::Ok) return UrlVerdict::Unparseable;
    // A special scheme other than file always has a non-empty host here.
    return (scheme == "http" || scheme == "https") ? UrlVerdict::Openable : UrlVerdict::NotWeb;
}

}  // namespace qz::core
