// libcurl is opened on the first request, not linked: the library the
// program asks for is there with every function the requests use, and a
// library that cannot be opened is a failure the caller can show.
#include "platform/posix/curl_library.h"

#include <gtest/gtest.h>

namespace qz::platform {
namespace {

TEST(CurlLibrary, TheSystemLibraryOpensWithEveryFunctionAndAnswers) {
    const auto& curl = systemCurl();
    ASSERT_TRUE(curl.ok()) << curl.error();
    EXPECT_EQ(&systemCurl(), &curl);  // opened once
    const CurlLibrary& lib = *curl.value();
    // Calls through the pointers reach libcurl itself.
    EXPECT_STREQ(lib.easyStrerror(CURLE_OK), "No error");
    CURL* handle = lib.easyInit();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(lib.easySetopt(handle, CURLOPT_URL, "https://example.invalid/"), CURLE_OK);
    char* url = nullptr;
    EXPECT_EQ(lib.easyGetinfo(handle, CURLINFO_EFFECTIVE_URL, &url), CURLE_OK);
    EXPECT_STREQ(url, "https://example.invalid/");
    lib.easyCleanup(handle);
    curl_slist* list = lib.slistAppend(nullptr, "Accept: */*");
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->data, "Accept: */*");
    lib.slistFreeAll(list);
}

TEST(CurlLibrary, OpeningFailsWithTheReason) {
    // No such library; and a library that is not libcurl (libc has none of its functions).
    const auto absent = openCurlLibrary("libqz-no-such-library.so.4");
    ASSERT_FALSE(absent.ok());
    EXPECT_NE(absent.error().find("libqz-no-such-library.so.4 cannot be loaded"), std::string::npos) << absent.error();
    const auto other = openCurlLibrary("libc.so.6");
    ASSERT_FALSE(other.ok());
    EXPECT_EQ(other.error(), "the HTTPS library libc.so.6 lacks curl_global_init");
}

}  // namespace
}  // namespace qz::platform
