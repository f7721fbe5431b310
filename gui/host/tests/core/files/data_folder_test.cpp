/*
 * Checks how APPDATA is turned into the data folder path, and how bytes are judged and repaired as
 * UTF-8. The folder tests change the real process environment, so each first creates a guard that
 * puts the old value back, even when an assertion returns early.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/files/data_folder.h"
#include "core/text.h"

namespace {

// Sets or unsets APPDATA for one test and restores it afterwards.
class AppDataGuard {
public:
    // Copies the text, because a later setenv may invalidate the pointer getenv gave.
    AppDataGuard() {
        if (const char* v = std::getenv("APPDATA")) saved_ = v;
    }
    ~AppDataGuard() {
        if (saved_) setenv("APPDATA", saved_->c_str(), 1);
        else unsetenv("APPDATA");
    }

private:
    // Holding no value means the variable was unset, which differs from set but empty.
    std::optional<std::string> saved_;
};

}  // namespace

TEST(DataFolder, UnsetAppDataIsNotFound) {
    AppDataGuard guard;
    unsetenv("APPDATA");
    const auto folder = qz::core::resolveDataFolder();
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(), "APPDATA: environment variable not found");
}

TEST(DataFolder, NonUnicodeAppDataIsQuotedAndEscaped) {
    AppDataGuard guard;
    setenv("APPDATA", "/home/m\xFF\xFEmber/\"data\"", 1);
    const auto folder = qz::core::resolveDataFolder();
    ASSERT_FALSE(folder.ok());
    // Invalid bytes appear as \xFF and \xFE, and inner quotes gain a backslash.
    EXPECT_EQ(folder.error(),
              "APPDATA: environment variable was not valid unicode: \"/home/m\\xFF\\xFEmber/\\\"data\\\"\"");
}

TEST(DataFolder, AppendsQuorvaneAndIsResolvedAfreshEachCall) {
    AppDataGuard guard;
    setenv("APPDATA", "/tmp/one profile/Åsa", 1);
    auto first = qz::core::resolveDataFolder();
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(qz::core::pathToUtf8(first.value()), "/tmp/one profile/Åsa/Quorvane");
    EXPECT_FALSE(std::filesystem::exists(first.value()));  // never created by resolution

    setenv("APPDATA", "/tmp/two", 1);
    auto second = qz::core::resolveDataFolder();
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(qz::core::pathToUtf8(second.value()), "/tmp/two/Quorvane");
}

TEST(Text, LossyUtf8ReplacesEachInvalidSequence) {
    EXPECT_EQ(qz::core::lossyUtf8("ok\n"), "ok\n");
    // Splitting the literal keeps b from being read as a hex digit of the escape.
    EXPECT_EQ(qz::core::lossyUtf8("a\xFF"
                                  "b"),
              "a\xEF\xBF\xBD"
              "b");
    // A truncated three-byte sequence is one replacement, then the next char.
    EXPECT_EQ(qz::core::lossyUtf8("\xE2\x82"
                                  "x"),
              "\xEF\xBF\xBD"
              "x");
    // An encoded surrogate is invalid: each byte that cannot start a sequence is replaced.
    EXPECT_EQ(qz::core::lossyUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    // C0 80 is an overlong form of NUL, which UTF-8 forbids.
    EXPECT_FALSE(qz::core::isValidUtf8("\xC0\x80"));
    EXPECT_TRUE(qz::core::isValidUtf8("\xF0\x9F\x98\x80"));
}
