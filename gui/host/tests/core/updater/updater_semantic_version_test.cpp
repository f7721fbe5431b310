// Release versions: strict parsing and semantic-version precedence.
#include <gtest/gtest.h>

#include "core/updater/semantic_version.h"

namespace {

using qz::core::updater::comparePrecedence;
using qz::core::updater::isNewerVersion;
using qz::core::updater::parseSemanticVersion;

TEST(SemanticVersion, PrecedenceFollowsTheOrderOfReleases) {
    // Each version precedes the next one.
    const char* ordered[] = {
        "0.2.9",         "0.2.10",           "0.2.69",     "0.3.0-alpha",
        "0.3.0-alpha.1", "0.3.0-alpha.beta", "0.3.0-beta", "0.3.0-beta.2",
        "0.3.0-beta.11", "0.3.0-rc.1",       "0.3.0",      "0.10.0",
        "1.0.0",         "1.10.0-beta.2",    "1.10.0",     "18446744073709551615.0.0",
    };
    // Comparing neighbours is enough to walk the whole list: 16 versions give 15 pairs. Numbers
    // compare as numbers (0.2.9 before 0.2.10, beta.2 before beta.11), a numeric identifier comes
    // before a word (alpha.1 before alpha.beta), and a pre-release comes before its release.
    for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
        const auto a = parseSemanticVersion(ordered[i]);
        const auto b = parseSemanticVersion(ordered[i + 1]);
        ASSERT_TRUE(a && b) << ordered[i] << " / " << ordered[i + 1];
        EXPECT_LT(comparePrecedence(*a, *b), 0) << ordered[i] << " < " << ordered[i + 1];
        // The swapped comparison catches an ordering that is right in one direction only.
        EXPECT_GT(comparePrecedence(*b, *a), 0) << ordered[i + 1] << " > " << ordered[i];
    }
}

TEST(SemanticVersion, BuildMetadataTakesNoPartInPrecedence) {
    const auto a = parseSemanticVersion("0.3.0+build5");
    const auto b = parseSemanticVersion("0.3.0+build6.linux");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(comparePrecedence(*a, *b), 0);
    // The same rule seen from the update decision: a rebuild of the current version, differing
    // only after the "+", is not offered.
    EXPECT_FALSE(isNewerVersion("0.2.69+2", "0.2.69"));
}

TEST(SemanticVersion, AnythingButAStrictVersionIsNoVersion) {
    // Among the refused forms are leading zeros, empty identifiers, surrounding whitespace, a "v"
    // prefix and a second "+". 18446744073709551616 is one more than the largest 64-bit unsigned
    // value, which the ordered list above accepts, so an overflowing number has to be refused and
    // not wrapped around.
    for (const char* text : {"",
                             "0.3",
                             "0.3.0.1",
                             "v0.3.0",
                             " 0.3.0",
                             "0.3.0 ",
                             "00.3.0",
                             "0.03.0",
                             "0.3.00",
                             "0.3.0-",
                             "0.3.0-beta..1",
                             "0.3.0-01",
                             "0.3.0+",
                             "0.3.0+a+b",
                             "0.3.0-be_ta",
                             "0..3",
                             "0.3.x",
                             "-1.0.0",
                             "18446744073709551616.0.0",
                             "0.3.0\n"}) {
        // The quotes make a leading or trailing space or newline visible in the failure message.
        EXPECT_FALSE(parseSemanticVersion(text)) << '"' << text << '"';
    }
    // The accepted counterparts: a hyphen is an ordinary character inside a pre-release
    // identifier, so "x-y-z" and even "--" are valid.
    for (const char* text :
         {"0.0.0", "1.10.0-beta.2", "0.3.0+build5", "1.0.0-0.3.7", "1.0.0-x-y-z.--", "1.0.0-rc.1+sha.5114f85"}) {
        EXPECT_TRUE(parseSemanticVersion(text)) << text;
    }
}

TEST(SemanticVersion, OnlyAStrictlyNewerVersionIsNewer) {
    struct Case {
        const char* candidate;
        const char* current;
        bool newer;
    };
    // If either side cannot be parsed the answer is false. That holds for an unreadable current
    // version too: against "not a version" even 0.3.0 is not newer.
    const Case cases[] = {
        {"0.2.70", "0.2.69", true},        {"0.2.69", "0.2.69", false},      {"0.2.68", "0.2.69", false},
        {"0.3.0-beta.1", "0.2.69", true},  {"0.2.69-rc.1", "0.2.69", false}, {"0.2.69", "0.2.69-rc.1", true},
        {"1.0", "0.2.69", false},          {"v0.3.0", "0.2.69", false},      {"", "0.2.69", false},
        {"0.3.0", "not a version", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isNewerVersion(c.candidate, c.current), c.newer) << c.candidate << " vs " << c.current;
}

}  // namespace
