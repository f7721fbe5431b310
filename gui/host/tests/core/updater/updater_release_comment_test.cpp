// Reading the release a signature's trusted comment names.
#include <gtest/gtest.h>

#include "core/updater/release_comment.h"

namespace {

using qz::core::updater::checkReleaseComment;
using qz::core::updater::parseReleaseComment;
using qz::core::updater::releaseComment;

TEST(ReleaseComment, NamesOneVersionAndOnePlatformOrNothing) {
    // The labels may come in either order, separated by spaces or tabs, with other words around
    // them. Both labels are required, each exactly once and with its value directly attached: in
    // "version: 0.9.2" the space leaves the label without a value.
    const struct {
        const char* comment;
        const char* version;  // nullptr: names no release
        const char* platform;
    } cases[] = {
        {"Quorvane Zevovevor version:0.9.2 platform:linux-x86_64", "0.9.2", "linux-x86_64"},
        {"platform:windows-x86_64\tversion:1.0.0-rc.1+b7 signed by the publisher", "1.0.0-rc.1+b7", "windows-x86_64"},
        {"  version:0.9.2   platform:linux-x86_64  ", "0.9.2", "linux-x86_64"},
        // The form of the first releases: words without labels.
        {"Quorvane Zevovevor 0.9.0 linux-x86_64", nullptr, nullptr},
        {"timestamp:1760000000\tfile:quorvane.run", nullptr, nullptr},
        {"version:0.9.2", nullptr, nullptr},
        {"version: 0.9.2 platform:linux-x86_64", nullptr, nullptr},
        // Two answers to one question are no answer.
        {"version:0.9.2 platform:linux-x86_64 version:0.9.0", nullptr, nullptr},
        {"version:0.9.2 platform:linux-x86_64 platform:windows-x86_64", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const auto named = parseReleaseComment(c.comment);
        // The `continue` is needed: for these rows `named` is empty and must not be dereferenced,
        // and c.platform is nullptr.
        if (!c.version) {
            EXPECT_FALSE(named.has_value());
            continue;
        }
        ASSERT_TRUE(named.has_value());
        EXPECT_EQ(named->version, c.version);
        EXPECT_EQ(named->platform, c.platform);
    }
}

TEST(ReleaseComment, TheWrittenFormIsReadBackAndBindsExactly) {
    // The comment goes through releaseComment and back through checkReleaseComment, so this test
    // pins that the two agree and not the exact wording.
    const std::string comment = releaseComment("0.9.2", "linux-x86_64");
    EXPECT_EQ(checkReleaseComment(comment, "0.9.2", "linux-x86_64"), std::nullopt);
    // Versions are compared here as exact text, not by precedence. 0.9.2 and 0.9.2+b1 rank as
    // equal in precedence, yet a signature for one does not cover the other.
    EXPECT_EQ(checkReleaseComment(comment, "0.9.2+b1", "linux-x86_64"),
              "update signature is for version 0.9.2, not the offered 0.9.2+b1");
    EXPECT_EQ(checkReleaseComment(comment, "0.9.2", "windows-x86_64"),
              "update signature is for platform linux-x86_64, not windows-x86_64");
}

}  // namespace
