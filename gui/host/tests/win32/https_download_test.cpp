// The update download and the manifest fetch through WinHTTP, against the
// local HTTPS server the test command starts (tools/https_test_server.py):
// its test authority is trusted for the whole test program (test_main.cpp),
// so the system's own certificate check passes for it and fails for the
// server's second, untrusted certificate. The same rules as on Linux:
// https only (redirects too), size limits, time limits, a file made afresh.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/updater/update_download.h"
#include "core/web/http_client.h"
#include "core/web/manifest_fetch.h"
#include "support/local_https_server.h"
#include "support/test_files.h"
#include "support/windows_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qz::core::updater::ArtifactHasher;
using qz::core::updater::DownloadEvent;
using qz::core::updater::DownloadLimits;
using qz::core::updater::downloadUpdate;
using qz::test::LocalServer;
using qz::test::TrustedAuthority;
using qz::wintest::ScratchFolder;
using qz::wintest::u8;

class HttpsWin : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = LocalServer::fromEnvironment();
        if (!server_) return;
        untrusted_ = qz::test::untrustedReason(*server_);
    }
    void SetUp() override {
        if (!server_) GTEST_SKIP() << "the local HTTPS server runs only under scripts/test-windows.sh";
        const TrustedAuthority* authority = TrustedAuthority::forProgram();
        ASSERT_TRUE(authority && authority->added()) << "the test authority could not be added to the trusted roots";
    }
    static std::optional<LocalServer> server_;
    static std::optional<std::string> untrusted_;
};
std::optional<LocalServer> HttpsWin::server_;
std::optional<std::string> HttpsWin::untrusted_;

struct Recorded {
    std::vector<DownloadEvent> events;
    qz::core::updater::DownloadListener listener() {
        return [this](const DownloadEvent& e) { events.push_back(e); };
    }
};

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

TEST_F(HttpsWin, DownloadsIntoANewFileWithProgressAndTheDigest) {
    // What follows needs a connection the system trusts.
    if (untrusted_) FAIL() << *untrusted_;
    std::string artifact(600 * 1024, '\0');
    for (size_t i = 0; i < artifact.size(); ++i) artifact[i] = static_cast<char>((i * 7919) % 251);
    qz::test::writeBytes(server_->site / "artifact.bin", artifact);
    ArtifactHasher hasher;
    hasher.update(artifact.data(), artifact.size());
    const auto expected = hasher.finish();

    // Directly and through a relative redirect, into a folder whose name
    // the ANSI code page cannot spell.
    for (const std::string path : {"/files/artifact.bin", "/relative"}) {
        SCOPED_TRACE(path);
        ScratchFolder scratch;
        const fs::path target = scratch / u8("J\u00f6rg \u03a9mega \u5c71\u7530 setup.exe");
        Recorded rec;
        const auto got = downloadUpdate(server_->url(path), target, rec.listener());
        ASSERT_TRUE(got.ok()) << got.error();
        EXPECT_EQ(got.value().size, artifact.size());
        EXPECT_EQ(got.value().digest, expected);
        EXPECT_EQ(qz::test::readBytes(target), artifact);
        ASSERT_GE(rec.events.size(), 3u);
        EXPECT_EQ(rec.events.front().kind, DownloadEvent::Kind::Started);
        EXPECT_EQ(rec.events.front().contentLength, std::optional<std::uint64_t>(artifact.size()));
        EXPECT_EQ(rec.events.back().kind, DownloadEvent::Kind::Finished);
        std::uint64_t sum = 0;
        for (size_t i = 1; i + 1 < rec.events.size(); ++i) {
            EXPECT_EQ(rec.events[i].kind, DownloadEvent::Kind::Progress);
            sum += rec.events[i].chunkLength;
        }
        EXPECT_EQ(sum, artifact.size());
    }
}

TEST_F(HttpsWin, DownloadRefusesWhatTheRulesRefuse) {
    qz::test::writeBytes(server_->site / "artifact.bin", std::string(200000, 'a'));
    DownloadLimits small;
    small.maxBytes = 100000;
    DownloadLimits quickConnect;
    quickConnect.timeouts.connect = 700ms;
    DownloadLimits quickStall;
    quickStall.timeouts.lowSpeedTime = 1500ms;
    const std::string plain = "http://127.0.0.1:" + std::to_string(server_->trusted) + "/files/artifact.bin";
    struct Case {
        const char* what;
        std::string url;
        DownloadLimits limits;
        std::string error;  // exact, or the start when the system's words follow
        bool prefixOnly;
    };
    const auto check = [](const Case& c) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        Recorded rec;
        const auto got = downloadUpdate(c.url, scratch / "u.bin", rec.listener(), c.limits);
        ASSERT_FALSE(got.ok());
        if (c.prefixOnly) {
            EXPECT_TRUE(startsWith(got.error(), c.error)) << got.error();
        } else {
            EXPECT_EQ(got.error(), c.error);
        }
        for (const auto& e : rec.events) EXPECT_NE(e.kind, DownloadEvent::Kind::Finished);
    };
    // Refused before any connection is trusted.
    const Case untrustedCases[] = {
        {"plain http", plain, {}, "update download refused: not an https URL: " + plain, false},
        {"untrusted certificate", server_->url("/files/artifact.bin", server_->untrusted), {},
         "update download failed: the server's certificate", true},
        {"nothing listening", "https://127.0.0.1:1/u.bin", {}, "update download failed: could not connect", true},
    };
    for (const auto& c : untrustedCases) check(c);
    // Not here: a server that accepts and never speaks TLS. Wine's WinHTTP
    // does not bound the handshake by its time-outs (the request waits for
    // good), so the connect limit is checked on Windows only.
    (void)quickConnect;

    // A file already at the target is neither written through nor replaced.
    {
        ScratchFolder scratch;
        qz::test::writeBytes(scratch / "u.bin", "keep");
        Recorded rec;
        const auto got = downloadUpdate(server_->url("/files/artifact.bin"), scratch / "u.bin", rec.listener());
        ASSERT_FALSE(got.ok());
        EXPECT_TRUE(startsWith(got.error(), "update download could not be written: ")) << got.error();
        EXPECT_NE(got.error().find("(os error 80)"), std::string::npos) << got.error();
        EXPECT_EQ(qz::test::readBytes(scratch / "u.bin"), "keep");
        EXPECT_TRUE(rec.events.empty());
    }

    // What follows needs a connection the system trusts.
    if (untrusted_) FAIL() << *untrusted_;
    const Case trustedCases[] = {
        {"404", server_->url("/files/nothing.bin"), {}, "update download failed (404)", false},
        {"503", server_->url("/unavailable"), {}, "update download failed (503)", false},
        {"redirect off https", server_->url("/to-http"), {},
         "update download failed: redirected to an address that is not https", false},
        {"too many redirects", server_->url("/hop/11"), {}, "update download failed: more than 10 redirects", true},
        {"announced size over the limit", server_->url("/files/artifact.bin"), small,
         "update download is larger than the limit of 100000 bytes", false},
        {"unannounced size over the limit", server_->url("/unknown-length"), small,
         "update download is larger than the limit of 100000 bytes", false},
        {"cut short", server_->url("/truncated"), {}, "update download was cut short: ", true},
        {"a body that never comes", server_->url("/quiet-body"), quickStall,
         "update download stalled: less than 1024 bytes a second for 1500 ms", false},
        {"a trickle", server_->url("/trickle"), quickStall,
         "update download stalled: less than 1024 bytes a second for 1500 ms", false},
    };
    for (const auto& c : trustedCases) check(c);
}

TEST_F(HttpsWin, ManifestFetchKeepsItsLimits) {
    std::string atLimit(qz::core::kMaxManifestBytes, 'm');
    qz::test::writeBytes(server_->site / "at-limit.json", atLimit);
    qz::test::writeBytes(server_->site / "over-limit.json", atLimit + "m");
    qz::core::ManifestLimits quickAnswer;
    quickAnswer.timeouts.answer = 1500ms;
    const std::string requestFailed = "manifest request failed: ";
    const std::string tooLarge = "manifest read failed: the manifest is larger than 1048576 bytes";
    const struct {
        const char* what;
        std::string url;
        std::string body;   // the answer, when it succeeds
        std::string error;  // else the error, or its start when the system's words follow
        bool prefixOnly = false;
        qz::core::ManifestLimits limits = {};
        // Wine's WinHTTP does not hold the wait for an answer to the
        // answer limit (it waits out the session's receive limit and then
        // reports a bad answer): checked only on Windows itself.
        bool answerLimitOnWindowsOnly = false;
    } cases[] = {
        {"200", server_->url("/manifest.json"), "{\"version\":\"9.9.9\"}", ""},
        {"10 redirects", server_->url("/hop/10"), "{\"version\":\"9.9.9\"}", ""},
        {"headers the server saw", server_->url("/echo-headers"), "GET|" + qz::core::userAgent() + "|no-store", ""},
        {"exactly 1 MiB", server_->url("/files/at-limit.json"), atLimit, ""},
        {"404", server_->url("/files/missing.json"), "", "manifest fetch failed (404)"},
        {"11 redirects", server_->url("/hop/11"), "", requestFailed + "more than 10 redirects", true},
        {"redirect off https", server_->url("/to-http"), "",
         requestFailed + "redirected to an address that is not https"},
        {"plain http", "http://127.0.0.1:1/m.json", "", requestFailed + "not an https address: http://127.0.0.1:1/m.json"},
        {"untrusted certificate", server_->url("/manifest.json", server_->untrusted), "",
         requestFailed + "the server's certificate", true},
        {"1 MiB and a byte", server_->url("/files/over-limit.json"), "", tooLarge},
        {"no HTTP answer", server_->url("/silent"), "",
         requestFailed + "no complete answer from the update server within 1500 ms", false, quickAnswer, true},
        {"a body that stops", server_->url("/quiet-body"), "",
         "manifest read failed: no complete answer from the update server within 1500 ms", false, quickAnswer, true},
    };
    // Refused before any connection is trusted.
    const auto plain = qz::core::fetchManifest("http://127.0.0.1:1/m.json");
    EXPECT_EQ(plain.ok() ? "" : plain.error(), requestFailed + "not an https address: http://127.0.0.1:1/m.json");
    const auto stranger = qz::core::fetchManifest(server_->url("/manifest.json", server_->untrusted));
    EXPECT_TRUE(!stranger.ok() && startsWith(stranger.error(), requestFailed + "the server's certificate"))
        << (stranger.ok() ? "fetched" : stranger.error());

    // What follows needs a connection the system trusts.
    if (untrusted_) FAIL() << *untrusted_;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.answerLimitOnWindowsOnly && qz::test::underWine()) {
            std::printf("[   NOTE   ] %s: not checked under Wine (the answer limit needs Windows)\n", c.what);
            continue;
        }
        const auto got = qz::core::fetchManifest(c.url, c.limits);
        if (c.error.empty()) {
            ASSERT_TRUE(got.ok()) << got.error();
            EXPECT_EQ(got.value(), c.body);
        } else if (c.prefixOnly) {
            ASSERT_FALSE(got.ok());
            EXPECT_TRUE(startsWith(got.error(), c.error)) << got.error();
        } else {
            ASSERT_FALSE(got.ok());
            EXPECT_EQ(got.error(), c.error);
        }
    }
}

}  // namespace
