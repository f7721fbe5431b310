// Base64 as key and signature files spell it: one accepted spelling per byte
// string, everything else refused.
#include <gtest/gtest.h>

#include <string>

#include "core/updater/base64.h"

namespace {

using qz::core::updater::decodeBase64;
using qz::core::updater::encodeBase64;

TEST(Base64, DecodesRfc4648VectorsAndEncodesThemBack) {
    const struct {
        std::string bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00\x3e\x3f", 5), "//4APj8="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decodeBase64(c.text), c.bytes);
        EXPECT_EQ(encodeBase64(c.bytes), c.text);
    }
}

TEST(Base64, RefusesEverythingButTheOneSpelling) {
    for (const char* text : {
             "Zg",        // padding missing
             "Zg=",       // padding short
             "Zh==",      // unused bits not zero (same byte as "Zg==")
             "Zm9=",      // unused bits not zero (same bytes as "Zm8=")
             "Zg==Zg==",  // padding before the end
             "Z===",      // a lone sextet
             "=Zg=",      // padding first
             "Zm9v\n",    // a line end inside
             " Zm9v",     // a space
             "Zm-v",      // the URL-safe alphabet
             "Zm_v",
             "Zm9vY",  // not whole groups
         }) {
        EXPECT_EQ(decodeBase64(text), std::nullopt) << text;
    }
}

}  // namespace
