// Paths from and to UTF-16 text on POSIX: UTF-8 on disk, with U+FFFD where
// the text is not Unicode, and never an exception for a name that is not
// UTF-8 (file names are bytes here).

#include <gtest/gtest.h>

#include <string>

#include "platform/path_text.h"

namespace {

TEST(PathTextPosix, Utf16TextBecomesUtf8PathsAndBack) {
    struct Case {
        std::u16string text;
        std::string bytes;
        std::u16string back;  // the text read back from the path
    };
    const std::vector<Case> cases = {
        {u"/home/plain", "/home/plain", u"/home/plain"},
        {u"/home/J\u00f6rg \u03a9mega \u5c71\u7530", "/home/J\xC3\xB6rg \xCE\xA9mega \xE5\xB1\xB1\xE7\x94\xB0",
         u"/home/J\u00f6rg \u03a9mega \u5c71\u7530"},
        // A surrogate pair is one character outside the BMP.
        {u"/x/\xD83D\xDE00", "/x/\xF0\x9F\x98\x80", u"/x/\xD83D\xDE00"},
        // Unpaired surrogates are not Unicode: each becomes U+FFFD.
        {std::u16string(u"/a") + char16_t(0xD800) + u"b",
         "/a\xEF\xBF\xBD"
         "b",
         u"/a\uFFFDb"},
        {std::u16string(u"/a") + char16_t(0xDC00) + char16_t(0xD800), "/a\xEF\xBF\xBD\xEF\xBF\xBD", u"/a\uFFFD\uFFFD"},
        {std::u16string(u"/end") + char16_t(0xDBFF), "/end\xEF\xBF\xBD", u"/end\uFFFD"},
        {u"", "", u""},
    };
    for (const auto& c : cases) {
        const auto path = qz::platform::pathFromUtf16(c.text);
        EXPECT_EQ(path.native(), c.bytes) << c.bytes;
        EXPECT_EQ(qz::platform::utf16FromPath(path), c.back) << c.bytes;
    }
}

TEST(PathTextPosix, ANameThatIsNotUtf8IsShownWithReplacementsWithoutThrowing) {
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    const std::vector<Case> cases = {
        {"/a\xFF"
         "b",
         u"/a\uFFFDb"},
        {"/\xC3", u"/\uFFFD"},                                // cut short at the end
        {"/\xC0\xAF", u"/\uFFFD\uFFFD"},                      // an overlong "/"
        {"/\xED\xA0\x80", u"/\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
        {"/\xF4\x90\x80\x80", u"/\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"/\xE5\xB1\xB1\xFE", u"/\u5c71\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qz::platform::utf16FromPath(std::filesystem::path(c.bytes)), c.text) << c.bytes;
    }
}

}  // namespace
