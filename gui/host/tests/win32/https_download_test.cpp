// The update download and the manifest fetch through WinHTTP, against the
// local HTTPS server the test command starts (tools/https_test_server.py):
// its test authority is trusted for the whole test program (test_main.cpp),
// so the system's own certificate check passes for it and fails for the
// server's second, untrusted certificate. The same rules as on Linux:
// https only (redirects too), size limits, time limits, a file made afresh.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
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

// How a refusal's error reads: exactly the text, the text and then the
// address, or the text and then the system's own words.
enum class Reads { Exactly, ThenTheAddress, ThenTheSystemsWords };

// A download the rules refuse: its address (on the local server), limits
// and error; `needsTrust` when it takes a connection the system trusts.
struct RefusedDownload {
    const char* name;
    std::function<std::string(const LocalServer&)> url;
    DownloadLimits limits;
    std::string error;
    Reads reads;
    bool needsTrust;
    friend void PrintTo(const RefusedDownload& c, std::ostream* os) { *os << c.name; }
};

std::function<std::string(const LocalServer&)> at(std::string path) {
    return [path](const LocalServer& s) { return s.url(path); };
}

DownloadLimits smallLimit() {
    DownloadLimits limits;
    limits.maxBytes = 100000;
    return limits;
}

DownloadLimits quickStall() {
    DownloadLimits limits;
    limits.timeouts.lowSpeedTime = 1500ms;
    return limits;
}

// Not here: a server that accepts and never speaks TLS. Wine's WinHTTP does
// not bound the handshake by its time-outs (the request waits for good), so
// the connect limit is checked on Windows only.
const RefusedDownload kRefusedDownloads[] = {
    // Refused before any connection is trusted.
    {"PlainHttp",
     [](const LocalServer& s) { return "http://127.0.0.1:" + std::to_string(s.trusted) + "/files/artifact.bin"; },
     {},
     "update download refused: not an https URL: ",
     Reads::ThenTheAddress,
     false},
    {"UntrustedCertificate",
     [](const LocalServer& s) { return s.url("/files/artifact.bin", s.untrusted); },
     {},
     "update download failed: the server's certificate",
     Reads::ThenTheSystemsWords,
     false},
    {"NothingListening",
     [](const LocalServer&) { return std::string("https://127.0.0.1:1/u.bin"); },
     {},
     "update download failed: could not connect",
     Reads::ThenTheSystemsWords,
     false},
    // These need a connection the system trusts.
    {"NotFound", at("/files/nothing.bin"), {}, "update download failed (404)", Reads::Exactly, true},
    {"Unavailable", at("/unavailable"), {}, "update download failed (503)", Reads::Exactly, true},
    {"RedirectOffHttps",
     at("/to-http"),
     {},
     "update download failed: redirected to an address that is not https",
     Reads::Exactly,
     true},
    {"TooManyRedirects",
     at("/hop/11"),
     {},
     "update download failed: more than 10 redirects",
     Reads::ThenTheSystemsWords,
     true},
    {"AnnouncedSizeOverTheLimit", at("/files/artifact.bin"), smallLimit(),
     "update download is larger than the limit of 100000 bytes", Reads::Exactly, true},
    {"UnannouncedSizeOverTheLimit", at("/unknown-length"), smallLimit(),
     "update download is larger than the limit of 100000 bytes", Reads::Exactly, true},
    {"CutShort", at("/truncated"), {}, "update download was cut short: ", Reads::ThenTheSystemsWords, true},
    {"ABodyThatNeverComes", at("/quiet-body"), quickStall(),
     "update download stalled: less than 1024 bytes a second for 1500 ms", Reads::Exactly, true},
    {"ATrickle", at("/trickle"), quickStall(), "update download stalled: less than 1024 bytes a second for 1500 ms",
     Reads::Exactly, true},
};

class HttpsWinRefusedDownload : public HttpsWin, public ::testing::WithParamInterface<RefusedDownload> {};

TEST_P(HttpsWinRefusedDownload, IsRefusedAndNeverFinishes) {
    const RefusedDownload& c = GetParam();
    if (c.needsTrust && untrusted_) FAIL() << *untrusted_;
    qz::test::writeBytes(server_->site / "artifact.bin", std::string(200000, 'a'));
    const std::string url = c.url(*server_);
    ScratchFolder scratch;
    Recorded rec;
    const auto got = downloadUpdate(url, scratch / "u.bin", rec.listener(), c.limits);
    ASSERT_FALSE(got.ok());
    switch (c.reads) {
    case Reads::Exactly: EXPECT_EQ(got.error(), c.error); break;
    case Reads::ThenTheAddress: EXPECT_EQ(got.error(), c.error + url); break;
    case Reads::ThenTheSystemsWords: EXPECT_TRUE(startsWith(got.error(), c.error)) << got.error(); break;
    }
    for (const auto& e : rec.events) EXPECT_NE(e.kind, DownloadEvent::Kind::Finished);
}

INSTANTIATE_TEST_SUITE_P(HttpsWin, HttpsWinRefusedDownload, ::testing::ValuesIn(kRefusedDownloads),
                         [](const ::testing::TestParamInfo<RefusedDownload>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(HttpsWin, ADownloadNeitherWritesThroughNorReplacesAFileAlreadyAtTheTarget) {
    qz::test::writeBytes(server_->site / "artifact.bin", std::string(200000, 'a'));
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

const std::string kRequestFailed = "manifest request failed: ";
const std::string kTooLarge = "manifest read failed: the manifest is larger than 1048576 bytes";

TEST_F(HttpsWin, ManifestFetchRefusesPlainHttpAndAStrangerBeforeAnyTrustedConnection) {
    const auto plain = qz::core::fetchManifest("http://127.0.0.1:1/m.json");
    EXPECT_EQ(plain.ok() ? "" : plain.error(), kRequestFailed + "not an https address: http://127.0.0.1:1/m.json");
    const auto stranger = qz::core::fetchManifest(server_->url("/manifest.json", server_->untrusted));
    EXPECT_TRUE(!stranger.ok() && startsWith(stranger.error(), kRequestFailed + "the server's certificate"))
        << (stranger.ok() ? "fetched" : stranger.error());
}

qz::core::ManifestLimits quickAnswer() {
    qz::core::ManifestLimits limits;
    limits.timeouts.answer = 1500ms;
    return limits;
}

// One manifest fetch over a connection the system trusts: the answer (when
// it succeeds) or the error, or its start when the system's words follow.
struct Fetch {
    const char* name;
    std::function<std::string(const LocalServer&)> url;
    std::string body;
    std::string error;
    bool prefixOnly = false;
    qz::core::ManifestLimits limits = {};
    // Wine's WinHTTP does not hold the wait for an answer to the answer
    // limit (it waits out the session's receive limit and then reports a bad
    // answer): checked only on Windows itself.
    bool answerLimitOnWindowsOnly = false;
    friend void PrintTo(const Fetch& c, std::ostream* os) { *os << c.name; }
};

const std::string kAtLimit(qz::core::kMaxManifestBytes, 'm');

const Fetch kFetches[] = {
    {"Ok", at("/manifest.json"), "{\"version\":\"9.9.9\"}", ""},
    {"TenRedirects", at("/hop/10"), "{\"version\":\"9.9.9\"}", ""},
    {"HeadersTheServerSaw", at("/echo-headers"), "GET|" + qz::core::userAgent() + "|no-store", ""},
    {"Exactly1MiB", at("/files/at-limit.json"), kAtLimit, ""},
    {"NotFound", at("/files/missing.json"), "", "manifest fetch failed (404)"},
    {"ElevenRedirects", at("/hop/11"), "", kRequestFailed + "more than 10 redirects", true},
    {"RedirectOffHttps", at("/to-http"), "", kRequestFailed + "redirected to an address that is not https"},
    {"PlainHttp", [](const LocalServer&) { return std::string("http://127.0.0.1:1/m.json"); }, "",
     kRequestFailed + "not an https address: http://127.0.0.1:1/m.json"},
    {"UntrustedCertificate", [](const LocalServer& s) { return s.url("/manifest.json", s.untrusted); }, "",
     kRequestFailed + "the server's certificate", true},
    {"OneMiBAndAByte", at("/files/over-limit.json"), "", kTooLarge},
    {"NoHttpAnswer", at("/silent"), "", kRequestFailed + "no complete answer from the update server within 1500 ms",
     false, quickAnswer(), true},
    {"ABodyThatStops", at("/quiet-body"), "",
     "manifest read failed: no complete answer from the update server within 1500 ms", false, quickAnswer(), true},
};

class HttpsWinManifestFetch : public HttpsWin, public ::testing::WithParamInterface<Fetch> {};

TEST_P(HttpsWinManifestFetch, KeepsItsLimits) {
    const Fetch& c = GetParam();
    if (untrusted_) FAIL() << *untrusted_;
    if (c.answerLimitOnWindowsOnly && qz::test::underWine()) {
        GTEST_SKIP() << "not checked under Wine (the answer limit needs Windows)";
    }
    qz::test::writeBytes(server_->site / "at-limit.json", kAtLimit);
    qz::test::writeBytes(server_->site / "over-limit.json", kAtLimit + "m");
    const auto got = qz::core::fetchManifest(c.url(*server_), c.limits);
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

INSTANTIATE_TEST_SUITE_P(HttpsWin, HttpsWinManifestFetch, ::testing::ValuesIn(kFetches),
                         [](const ::testing::TestParamInfo<Fetch>& info) { return std::string(info.param.name); });

}  // namespace
