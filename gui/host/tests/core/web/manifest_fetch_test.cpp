#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/web/manifest_fetch.h"
#include "support/https_test_server.h"
#include "support/lying_http_server.h"
#include "support/minisign_fixture.h"

namespace {

using qz::core::fetchManifest;
using qz::core::ManifestLimits;
using qz::test::HttpsTestServer;
using qz::test::LyingHttpServer;
using qz::test::SilentListener;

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
    SilentListener noTls;                                                  // takes the connection, never a TLS word
    LyingHttpServer silent(0, 0, LyingHttpServer::Hold::Silent);           // reads the request, never answers
    LyingHttpServer trickle(4000, 100, LyingHttpServer::Hold::Open);       // starts the body and stops
    LyingHttpServer endless(0, 1100000);                                   // no length given, over 1 MiB
    HttpsTestServer server([&](const HttpsTestServer& s) {
        const auto proxy = [](const char* at, int port) {
            return std::string("    location = ") + at + " { proxy_pass http://127.0.0.1:" + std::to_string(port) +
                   "; proxy_buffering off; proxy_read_timeout 300s; }\n";
        };
        return "    location = /to-http { return 302 http://127.0.0.1:" + std::to_string(s.trustedPort()) +
               "/update/latest.json; }\n" + proxy("/silent", silent.port()) + proxy("/trickle", trickle.port()) +
               proxy("/endless", endless.port());
    });
    ASSERT_TRUE(server.running()) << "nginx did not start";
    const std::string atLimit(qz::core::kMaxManifestBytes, ' ');
    qz::test::writeBytes(server.siteRoot() / "at-limit.json", atLimit);
    qz::test::writeBytes(server.siteRoot() / "over-limit.json", atLimit + " ");
    // Short waits, so the time-outs show in a second or two; the product's
    // are 15 s and 30 s. The answer cases keep the product's connect limit,
    // so a slow TLS handshake on a busy machine cannot pass for them.
    ManifestLimits quickConnect;
    quickConnect.timeouts.connect = std::chrono::milliseconds(700);
    ManifestLimits quickAnswer;
    quickAnswer.timeouts.answer = std::chrono::milliseconds(1500);

    const std::string requestFailed = "manifest request failed: ";
    const std::string tooLarge = "manifest read failed: the manifest is larger than 1048576 bytes";
    const std::string plainHttp = "http://127.0.0.1:" + std::to_string(server.trustedPort()) + "/update/latest.json";
    const struct {
        std::string name;
        std::string url;
        Expect expect;
        ManifestLimits limits = {};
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
        {"exactly 1 MiB", server.url("/at-limit.json"), {atLimit, "", ""}},
        {"1 MiB and a byte", server.url("/over-limit.json"), {"", tooLarge, ""}},
        {"over 1 MiB without a length", server.url("/endless"), {"", tooLarge, ""}},
        {"plain http", plainHttp, {"", "manifest request failed: not an https address: " + plainHttp, ""}},
        {"redirect off https", server.url("/to-http"),
         {"", "manifest request failed: redirected to an address that is not https", ""}},
        {"no TLS answer", "https://127.0.0.1:" + std::to_string(noTls.port()) + "/update/latest.json",
         {"", "manifest request failed: no connection to the update server within 700 ms", ""}, quickConnect},
        {"no HTTP answer", server.url("/silent"),
         {"", "manifest request failed: no complete answer from the update server within 1500 ms", ""}, quickAnswer},
        {"a body that stops", server.url("/trickle"),
         {"", "manifest read failed: no complete answer from the update server within 1500 ms", ""}, quickAnswer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = fetchManifest(c.url, c.limits);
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
