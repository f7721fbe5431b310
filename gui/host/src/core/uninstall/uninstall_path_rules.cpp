/*
 * Answers questions about a path by parsing its text anew for each query. parseWindows or
 * parsePosix finds the prefix and root, then readComponents splits the rest into byte ranges of
 * the same text. fileNameOf, parentOf and onlyNormalComponents work on that result, so the two
 * rule classes differ in their parser, their absolute test and their text comparison. The rule
 * objects hold no data, and one shared instance of each is handed out by reference.
 */
#include "core/uninstall/uninstall_path_rules.h"

#include <vector>

#include "platform/path_style.h"

namespace qz::core {
namespace {

// CurDir is recorded for verbatim paths alone; in the other forms a "." leaves no component at
// all.
enum class Kind { Normal, CurDir, ParentDir };

// The half-open byte range from begin to end, counted from the start of the whole path. It has
// meaning only together with the string that was parsed.
struct Component {
    size_t begin;
    size_t end;
    Kind kind;
};

// A path split the way the system reads it: the prefix and root, then the
// components (empty ones and skipped `.` ones left out).
struct ParsedPath {
    bool hasPrefix = false;
    bool isDiskPrefix = false;  // `X:`, the only prefix without an implied root
    bool verbatim = false;
    bool hasRoot = false;
    size_t bodyStart = 0;  // length of prefix and root
    std::vector<Component> components;
};

// Folds A to Z and compares other bytes exactly, so non-ASCII letters in UTF-8 that differ in case
// count as different.
bool asciiEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Splits the body (after prefix and root) into components.
void readComponents(std::string_view path, ParsedPath& p, bool (*isSep)(char)) {
    size_t i = p.bodyStart;
    // The bound includes path.size(), where the piece is empty and gets dropped; i then moves past
    // the end and the loop stops. Doubled and trailing separators vanish the same way: a//b/ gives
    // just a and b.
    while (i <= path.size()) {
        size_t j = i;
        while (j < path.size() && !isSep(path[j])) ++j;
        const std::string_view text = path.substr(i, j - i);
        // ".." is recorded, not resolved, so that onlyNormalComponents can refuse it and
        // fileNameOf does not take it for a name.
        if (text == "..") p.components.push_back({i, j, Kind::ParentDir});
        else if (text == "." && p.verbatim) p.components.push_back({i, j, Kind::CurDir});
        else if (!text.empty() && text != ".") p.components.push_back({i, j, Kind::Normal});
        i = j + 1;
    }
}

bool windowsSep(char c) { return c == '\\' || c == '/'; }
bool verbatimSep(char c) { return c == '\\'; }
bool posixSep(char c) { return c == '/'; }

// Length of one separator-delimited part of a prefix starting at `from`.
size_t partEnd(std::string_view s, size_t from, bool (*isSep)(char)) {
    while (from < s.size() && !isSep(s[from])) ++from;
    return from;
}

// `server\share` after a UNC introducer: the end of the share part.
size_t afterServerShare(std::string_view s, size_t from, bool (*isSep)(char)) {
    const size_t server = partEnd(s, from, isSep);
    // Without a separator after the server, the prefix takes all the remaining text: \\srv ends at
    // 5 and has no root.
    if (server >= s.size()) return server;
    return partEnd(s, server + 1, isSep);
}

ParsedPath parseWindows(std::string_view s) {
    ParsedPath p;
    bool (*sep)(char) = windowsSep;
    size_t prefixEnd = 0;
    // The order of the tests matters: the verbatim and device introducers also begin with two
    // backslashes and would otherwise be read as a server name.
    if (s.substr(0, 4) == "\\\\?\\") {
        p.hasPrefix = p.verbatim = true;
        sep = verbatimSep;
        const std::string_view rest = s.substr(4);
        if (rest.size() >= 4 && asciiEqualNoCase(rest.substr(0, 3), "UNC") && rest[3] == '\\') {
            // Offset 8 skips the introducer and "UNC\". For \\?\UNC\srv\share\f the server ends at
            // 11 and the share, and with it the prefix, at 17.
            prefixEnd = afterServerShare(s, 8, verbatimSep);  // \\?\UNC\server\share
        } else if (rest.size() >= 2 && isAsciiLetter(rest[0]) && rest[1] == ':') {
            prefixEnd = 6;  // \\?\C:
        } else {
            prefixEnd = partEnd(s, 4, verbatimSep);  // \\?\anything
        }
    } else if (s.substr(0, 4) == "\\\\.\\") {
        p.hasPrefix = true;
        prefixEnd = partEnd(s, 4, windowsSep);  // \\.\device
    } else if (s.substr(0, 2) == "\\\\") {
        p.hasPrefix = true;
        prefixEnd = afterServerShare(s, 2, windowsSep);  // \\server\share
    } else if (s.size() >= 2 && isAsciiLetter(s[0]) && s[1] == ':') {
        p.hasPrefix = p.isDiskPrefix = true;
        prefixEnd = 2;  // C:
    }
    // C:\App\x.exe has its prefix end at 2 and a separator there, so the body starts at 3 and the
    // components are 3 to 6 and 7 to 12. C:x.exe has no root and its body starts at 2.
    p.hasRoot = prefixEnd < s.size() && sep(s[prefixEnd]);
    p.bodyStart = prefixEnd + (p.hasRoot ? 1 : 0);
    readComponents(s, p, sep);
    return p;
}

ParsedPath parsePosix(std::string_view s) {
    ParsedPath p;
    p.hasRoot = !s.empty() && s[0] == '/';
    p.bodyStart = p.hasRoot ? 1 : 0;
    readComponents(s, p, posixSep);
    return p;
}

std::optional<std::string> fileNameOf(std::string_view s, const ParsedPath& p) {
    if (p.components.empty() || p.components.back().kind != Kind::Normal) return std::nullopt;
    const auto& last = p.components.back();
    return std::string(s.substr(last.begin, last.end - last.begin));
}

std::optional<std::string> parentOf(std::string_view s, const ParsedPath& p) {
    if (p.components.empty()) return std::nullopt;
    // With a single component only prefix and root remain: C:\x.exe gives the drive root with its
    // backslash, and a bare x.exe gives an empty text, not nullopt.
    if (p.components.size() == 1) return std::string(s.substr(0, p.bodyStart));
    const auto& previous = p.components[p.components.size() - 2];
    // Cutting at the end of the previous component also drops what stood between the two:
    // C:\App\.\x.exe gives C:\App.
    return std::string(s.substr(0, previous.end));
}

// No "." or ".." anywhere in the path.
bool onlyNormalComponents(const ParsedPath& p) {
    for (const auto& c : p.components) {
        if (c.kind != Kind::Normal) return false;
    }
    return true;
}

class WindowsRules final : public PathRules {
public:
    bool isAbsolute(std::string_view s) const override {
        const ParsedPath p = parseWindows(s);
        // C:x.exe depends on the current folder of the drive, so a drive needs a root. \App has a
        // root but no prefix and is not absolute either.
        return p.hasPrefix && (!p.isDiskPrefix || p.hasRoot);
    }
    bool isNormalized(std::string_view s) const override { return onlyNormalComponents(parseWindows(s)); }
    std::optional<std::string> fileName(std::string_view s) const override { return fileNameOf(s, parseWindows(s)); }
    std::optional<std::string> parent(std::string_view s) const override { return parentOf(s, parseWindows(s)); }
    bool sameText(std::string_view a, std::string_view b) const override { return asciiEqualNoCase(a, b); }
};

class PosixRules final : public PathRules {
public:
    bool isAbsolute(std::string_view s) const override { return parsePosix(s).hasRoot; }
    bool isNormalized(std::string_view s) const override { return onlyNormalComponents(parsePosix(s)); }
    std::optional<std::string> fileName(std::string_view s) const override { return fileNameOf(s, parsePosix(s)); }
    std::optional<std::string> parent(std::string_view s) const override { return parentOf(s, parsePosix(s)); }
    bool sameText(std::string_view a, std::string_view b) const override { return a == b; }
};

}  // namespace

const PathRules& windowsPathRules() {
    // Built on the first call and kept until the program ends, so callers may hold the reference
    // or its address, as UninstallSystem does.
    static const WindowsRules rules;
    return rules;
}

const PathRules& posixPathRules() {
    static const PosixRules rules;
    return rules;
}

const PathRules& nativePathRules() {
    if constexpr (platform::kWindowsPaths) return windowsPathRules();
    return posixPathRules();
}

}  // namespace qz::core
