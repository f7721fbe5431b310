#pragma once
// Release versions and their order: semantic versions (major.minor.patch,
// an optional pre-release after "-", optional build metadata after "+"),
// compared by semantic-version precedence.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz::core::updater {

struct SemanticVersion {
    unsigned long long major = 0;
    unsigned long long minor = 0;
    unsigned long long patch = 0;
    std::vector<std::string> preRelease;  // dot-separated identifiers; empty for a release
    std::string build;                    // ignored by precedence
};

// Parses a strict semantic version ("1.10.0-beta.2+build5"): no leading
// "v", no blanks, no leading zeros in numbers, identifiers of [0-9A-Za-z-]
// only. Anything else is no version.
std::optional<SemanticVersion> parseSemanticVersion(std::string_view text);

// Negative, zero or positive as `a` precedes, equals or follows `b` by
// precedence: numbers first; a pre-release precedes its release; pre-release
// identifiers compare one by one (numeric ones as numbers and before
// alphanumeric ones, those in ASCII order), a shorter list first when all
// shared ones are equal. Build metadata takes no part.
int comparePrecedence(const SemanticVersion& a, const SemanticVersion& b);

// Whether `candidate` is a version strictly newer than `current`. A text
// that is no version on either side is never newer.
bool isNewerVersion(std::string_view candidate, std::string_view current);

}  // namespace qz::core::updater
