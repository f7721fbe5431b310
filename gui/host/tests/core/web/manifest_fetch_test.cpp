#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/web/manifest_fetch.h"
#include "support/https_test_server.h"

namespace {

using qz::core::fetchManifest;
using qz::test::HttpsTestServer;

// What one fetch must answer: the body, an exact error, or an error with a
// prefix and a word of the client's own description.
struct Expect {
    std::string body;
    std::string error;
    std::string errorWord;
    bool ok() const { return error.empty(); }
};

// One real server serves every case: installing the test CA into the trust
// store (and removing it) is the slow part.
TEST(ManifestFetch, AgainstARealHttpsServer) {
    if (auto reason = HttpsTestServer::unavailableReason()) GTEST_SKIP() << *reason;
    HttpsTestServer server;
    ASSERT_TRUE(server.running()) << "nginx did not start";

    const std::string requestFailed = "manifest request failed: ";
    const struct {
        std::string name;
        std::string url;
        Expect expect;
    } cases[] = {
        {"200", server.url("/update/latest.json"), {HttpsTestServer::kManifest, "", ""}},
        {"empty 200", server.url("/empty.json"), {"", "", ""}},
        {"invalid UTF-8", server.url("/invalid.json"), {"{\"notes\":\"a\xEF\xBF\xBD" "b\"}", "", ""}},
        {"404", server.url("/update/missing.json"), {"", "manifest fetch failed (404)", ""}},
        {"503", server.url("/unavailable"), {"", "manifest fetch failed (503)", ""}},
        {"10 redirects", server.url("/hop/10"), {HttpsTestServer::kManifest, "", ""}},
        {"11 redirects", server.url("/hop/11"), {"", requestFailed, "redirect"}},
        {"untrusted certificate", server.untrustedUrl("/update/latest.json"), {"", requestFailed, "certificate"}},
        {"nothing listening",
         "https://127.0.0.1:" + std::to_string(HttpsTestServer::closedPort()) + "/update/latest.json",
         {"", requestFailed, "onnect"}},
        {"headers the server saw", server.url("/echo-headers"), {"GET|" + qz::core::userAgent() + "|no-store", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = fetchManifest(c.url);
        if (c.expect.ok()) {
            ASSERT_TRUE(answer.ok()) << answer.error();
            EXPECT_EQ(answer.value(), c.expect.body);
        } else if (c.expect.errorWord.empty()) {
            ASSERT_FALSE(answer.ok());
            EXPECT_EQ(answer.error(), c.expect.error);
        } else {
            ASSERT_FALSE(answer.ok());
            EXPECT_EQ(answer.error().rfind(c.expect.error, 0), 0u) << answer.error();
            EXPECT_NE(answer.error().find(c.expect.errorWord), std::string::npos) << answer.error();
        }
    }
}

}  // namespace
