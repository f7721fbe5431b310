/*
 * Parses version texts by the Semantic Versioning grammar and orders them. parseSemanticVersion
 * cuts off the build part, then the pre-release part, and reads three numbers from what is left; a
 * breach of the form gives nullopt. comparePrecedence relies on values that passed this parser,
 * and isNewerVersion joins the two for callers that hold plain texts.
 */
#include "core/updater/semantic_version.h"

#include <algorithm>
#include <charconv>

#include "core/ascii.h"

namespace qz::core::updater {
namespace {

using ascii::isDigit;
bool isIdentifierChar(char c) { return isDigit(c) || ascii::isAlpha(c) || c == '-'; }
bool allDigits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), isDigit); }

// A numeric part: digits only, no leading zero unless it is "0", fits 64 bits.
std::optional<unsigned long long> number(std::string_view s) {
    if (!allDigits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    unsigned long long value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Catches overflow: 18446744073709551615 is the largest value accepted, and one more gives
    // nullopt.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Splits at '.', every piece non-empty and of identifier characters.
std::optional<std::vector<std::string>> identifiers(std::string_view s) {
    std::vector<std::string> out;
    for (;;) {
        const size_t dot = s.find('.');
        const std::string_view piece = s.substr(0, dot);
        // An empty piece comes from an empty text, a doubled dot or a dot at either end, so
        // "1.0.0+" and "1.0.0-a..b" are both refused.
        if (piece.empty() || !std::all_of(piece.begin(), piece.end(), isIdentifierChar)) return std::nullopt;
        out.emplace_back(piece);
        if (dot == std::string_view::npos) return out;
        s.remove_prefix(dot + 1);
    }
}

int compareIdentifier(const std::string& a, const std::string& b) {
    const bool an = allDigits(a), bn = allDigits(b);
    if (an && bn) {
        // Numeric identifiers carry no leading zeros, so length orders them first.
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        // At equal length the text order of digits is their numeric order. With the length test
        // before it, "9" sorts below "10", which plain text order would reverse.
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    }
    // A numeric identifier ranks below one with letters or hyphens, so 1.0.0-1 comes before
    // 1.0.0-alpha.
    if (an != bn) return an ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c == 0 ? 0 : 1);
}

template <class T>
int compareValues(T a, T b) {
    return a < b ? -1 : (a == b ? 0 : 1);
}

}  // namespace

std::optional<SemanticVersion> parseSemanticVersion(std::string_view text) {
    SemanticVersion v;
    // The build part goes first because it may hold hyphens: in 1.0.0+a-b a search for the dash
    // would otherwise find a pre-release that is not there.
    const size_t plus = text.find('+');
    if (plus != std::string_view::npos) {
        const auto build = identifiers(text.substr(plus + 1));
        if (!build) return std::nullopt;
        v.build = std::string(text.substr(plus + 1));
        text = text.substr(0, plus);
    }
    // Only the first dash separates; later ones belong to the identifiers, so 1.0.0-a-b has the
    // single identifier "a-b".
    const size_t dash = text.find('-');
    if (dash != std::string_view::npos) {
        auto pre = identifiers(text.substr(dash + 1));
        if (!pre) return std::nullopt;
        for (const auto& id : *pre) {
            if (allDigits(id) && !number(id)) return std::nullopt;  // "01" is not allowed
        }
        v.preRelease = std::move(*pre);
        text = text.substr(0, dash);
    }
    unsigned long long* parts[] = {&v.major, &v.minor, &v.patch};
    for (int i = 0; i < 3; ++i) {
        const size_t dot = text.find('.');
        if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
        const auto n = number(text.substr(0, dot));
        if (!n) return std::nullopt;
        *parts[i] = *n;
        text = i < 2 ? text.substr(dot + 1) : std::string_view();
    }
    return v;
}

int comparePrecedence(const SemanticVersion& a, const SemanticVersion& b) {
    if (int c = compareValues(a.major, b.major)) return c;
    if (int c = compareValues(a.minor, b.minor)) return c;
    if (int c = compareValues(a.patch, b.patch)) return c;
    // With equal numbers, the version without a pre-release is the higher one: 1.0.0 comes after
    // 1.0.0-rc.1.
    if (a.preRelease.empty() != b.preRelease.empty()) return a.preRelease.empty() ? 1 : -1;
    const size_t shared = std::min(a.preRelease.size(), b.preRelease.size());
    for (size_t i = 0; i < shared; ++i) {
        if (int c = compareIdentifier(a.preRelease[i], b.preRelease[i])) return c;
    }
    // When all shared identifiers are equal, the longer list wins: 1.0.0-alpha comes before
    // 1.0.0-alpha.1. The build part is not compared at all.
    return compareValues(a.preRelease.size(), b.preRelease.size());
}

bool isNewerVersion(std::string_view candidate, std::string_view current) {
    const auto a = parseSemanticVersion(candidate);
    const auto b = parseSemanticVersion(current);
    // A text that does not parse, on either side, gives false, as do equal versions: 1.0.0+2 is
    // not newer than 1.0.0+1.
    return a && b && comparePrecedence(*a, *b) > 0;
}

}  // namespace qz::core::updater
