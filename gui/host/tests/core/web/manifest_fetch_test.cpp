#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/web/manifest_fetch.h"
#include "support/https_test_server.h"
#include "support/lying_http_server.h"
#include "support/minisign_fixture.h"
#include "support/process_shared.h"

namespace {

using qz::core::fetchManifest;
using qz::core::ManifestLimits;
using qz::test::HttpsTestServer;
using qz::test::LyingHttpServer;
using qz::test::ProcessShared;
using qz::test::SilentListener;

// The servers every case fetches from: the HTTPS server with its routes,
// the plain servers behind them and a manifest at the size limit and one
// over it.
struct Site {
    SilentListener noTls;                                             // takes the connection, never a TLS word
    LyingHttpServer silent{0, 0, LyingHttpServer::Hold::Silent};      // reads the request, never answers
    LyingHttpServer trickle{4000, 100, LyingHttpServer::Hold::Open};  // starts the body and stops
    LyingHttpServer endless{0, 1100000};                              // no length given, over 1 MiB
    HttpsTestServer server{[this](const HttpsTestServer& s) {
        const auto proxy = [](const char* at, int port) {
            return std::string("    location = ") + at + " { proxy_pass http://127.0.0.1:" + std::to_string(port) +
                   "; proxy_buffering off; proxy_read_timeout 300s; }\n";
        };
        return "    location = /to-http { return 302 http://127.0.0.1:" + std::to_string(s.trustedPort()) +
               "/update/latest.json; }\n" + proxy("/silent", silent.port()) + proxy("/trickle", trickle.port()) +
               proxy("/endless", endless.port());
    }};
    const std::string atLimit = std::string(qz::core::kMaxManifestBytes, ' ');

    Site() {
        qz::test::writeBytes(server.siteRoot() / "at-limit.json", atLimit);
        qz::test::writeBytes(server.siteRoot() / "over-limit.json", atLimit + " ");
    }
    std::string plainHttp() const {
        return "http://127.0.0.1:" + std::to_string(server.trustedPort()) + "/update/latest.json";
    }
};

// One real server serves every case the process runs: installing the test
// CA into the trust store (and removing it) is the slow part (the build runs
// these cases in one process).
[[maybe_unused]] const auto* const kSite = ::testing::AddGlobalTestEnvironment(new ProcessShared<Site>);

// What one fetch must answer: the body, an exact error, or an error with a
// prefix and a word of the client's own description.
struct Expect {
    std::string body;
    std::string error;
    std::string errorWord;
    bool ok() const { return error.empty(); }
};

// Short waits, so the time-outs show in a second or two; the product's are
// 15 s and 30 s. The answer cases keep the product's connect limit, so a slow
// TLS handshake on a busy machine cannot pass for them.
ManifestLimits quickConnect() {
    ManifestLimits limits;
    limits.timeouts.connect = std::chrono::milliseconds(700);
    return limits;
}
ManifestLimits quickAnswer() {
    ManifestLimits limits;
    limits.timeouts.answer = std::chrono::milliseconds(1500);
    return limits;
}

const std::string kRequestFailed = "manifest request failed: ";
const std::string kTooLarge = "manifest read failed: the manifest is larger than 1048576 bytes";

// One fetch: its address and answer (both from the site) and its limits.
struct Fetch {
    const char* name;
    std::function<std::string(const Site&)> url;
    std::function<Expect(const Site&)> expect;
    ManifestLimits limits = {};
    friend void PrintTo(const Fetch& f, std::ostream* os) { *os << f.name; }
};

// An address on the site's trusted server.
std::function<std::string(const Site&)> at(std::string path) {
    return [path](const Site& s) { return s.server.url(path); };
}
std::function<Expect(const Site&)> answers(Expect expect) {
    return [expect](const Site&) { return expect; };
}

const Fetch kFetches[] = {
    {"Ok", at("/update/latest.json"), answers({HttpsTestServer::kManifest, "", ""})},
    {"EmptyOk", at("/empty.json"), answers({"", "", ""})},
    {"InvalidUtf8", at("/invalid.json"),
     answers({"{\"notes\":\"a\xEF\xBF\xBD"
              "b\"}",
              "", ""})},
    {"NotFound", at("/update/missing.json"), answers({"", "manifest fetch failed (404)", ""})},
    {"Unavailable", at("/unavailable"), answers({"", "manifest fetch failed (503)", ""})},
    {"TenRedirects", at("/hop/10"), answers({HttpsTestServer::kManifest, "", ""})},
    {"ElevenRedirects", at("/hop/11"), answers({"", kRequestFailed, "redirect"})},
    {"UntrustedCertificate", [](const Site& s) { return s.server.untrustedUrl("/update/latest.json"); },
     answers({"", kRequestFailed, "certificate"})},
    {"NothingListening",
     [](const Site&) {
         return "https://127.0.0.1:" + std::to_string(HttpsTestServer::closedPort()) + "/update/latest.json";
     },
     answers({"", kRequestFailed, "onnect"})},
    {"HeadersTheServerSaw", at("/echo-headers"),
     [](const Site&) {
         return Expect{"GET|" + qz::core::userAgent() + "|no-store", "", ""};
     }},
    {"Exactly1MiB", at("/at-limit.json"),
     [](const Site& s) {
         return Expect{s.atLimit, "", ""};
     }},
    {"OneMiBAndAByte", at("/over-limit.json"), answers({"", kTooLarge, ""})},
    {"Over1MiBWithoutALength", at("/endless"), answers({"", kTooLarge, ""})},
    {"PlainHttp", [](const Site& s) { return s.plainHttp(); },
     [](const Site& s) {
         return Expect{"", "manifest request failed: not an https address: " + s.plainHttp(), ""};
     }},
    {"RedirectOffHttps", at("/to-http"),
     answers({"", "manifest request failed: redirected to an address that is not https", ""})},
    {"NoTlsAnswer",
     [](const Site& s) { return "https://127.0.0.1:" + std::to_string(s.noTls.port()) + "/update/latest.json"; },
     answers({"", "manifest request failed: no connection to the update server within 700 ms", ""}), quickConnect()},
    {"NoHttpAnswer", at("/silent"),
     answers({"", "manifest request failed: no complete answer from the update server within 1500 ms", ""}),
     quickAnswer()},
    {"ABodyThatStops", at("/trickle"),
     answers({"", "manifest read failed: no complete answer from the update server within 1500 ms", ""}),
     quickAnswer()},
};

class ManifestFetch : public ::testing::TestWithParam<Fetch> {
protected:
    void SetUp() override {
        if (auto reason = HttpsTestServer::unavailableReason()) GTEST_SKIP() << *reason;
        ASSERT_TRUE(ProcessShared<Site>::get().server.running()) << "nginx did not start";
    }
};

TEST_P(ManifestFetch, AnswersAgainstARealHttpsServer) {
    const Site& site = ProcessShared<Site>::get();
    const Fetch& c = GetParam();
    const Expect expect = c.expect(site);
    const auto answer = fetchManifest(c.url(site), c.limits);
    if (expect.ok()) {
        ASSERT_TRUE(answer.ok()) << answer.error();
        EXPECT_EQ(answer.value(), expect.body);
    } else if (expect.errorWord.empty()) {
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error(), expect.error);
    } else {
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error().rfind(expect.error, 0), 0u) << answer.error();
        EXPECT_NE(answer.error().find(expect.errorWord), std::string::npos) << answer.error();
    }
}

INSTANTIATE_TEST_SUITE_P(ManifestFetch, ManifestFetch, ::testing::ValuesIn(kFetches),
                         [](const ::testing::TestParamInfo<Fetch>& info) { return std::string(info.param.name); });

}  // namespace
