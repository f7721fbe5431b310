// Update downloads against a real HTTPS server: events, limits, refusals,
// a download cut short and a disk that is full.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/updater/update_download.h"
#include "support/https_test_server.h"
#include "support/lying_http_server.h"
#include "support/minisign_fixture.h"

namespace {

namespace fs = std::filesystem;
using qz::core::updater::ArtifactHasher;
using qz::core::updater::DownloadEvent;
using qz::core::updater::DownloadLimits;
using qz::core::updater::downloadUpdate;
using qz::test::HttpsTestServer;
using qz::test::LyingHttpServer;
using qz::test::SilentListener;

struct Recorded {
    std::vector<DownloadEvent> events;
    qz::core::updater::DownloadListener listener() {
        return [this](const DownloadEvent& e) { events.push_back(e); };
    }
};

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/qz-download-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path operator/(const char* name) const { return path_ / name; }

private:
    fs::path path_;
};

// A 1 MiB file system of its own (tmpfs), so a download can fill it.
class TinyDisk {
public:
    TinyDisk() {
        char pattern[] = "/tmp/qz-tiny-disk-XXXXXX";
        path_ = ::mkdtemp(pattern);
        mounted_ = std::system(("mount -t tmpfs -o size=1m tmpfs '" + path_.string() + "' 2>/dev/null").c_str()) == 0;
    }
    ~TinyDisk() {
        if (mounted_) std::system(("umount '" + path_.string() + "'").c_str());
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    bool mounted() const { return mounted_; }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
    bool mounted_ = false;
};

// One server serves every case: installing the test CA is the slow part.
TEST(UpdateDownload, AgainstARealHttpsServer) {
    if (auto reason = HttpsTestServer::unavailableReason()) GTEST_SKIP() << *reason;
    LyingHttpServer cutShort(300000, 120000);   // promises 300000 bytes, sends 120000
    LyingHttpServer endless(0, 300000);         // no length given (chunked to the client), 300000 bytes
    SilentListener noTls;                        // takes the connection, never a TLS word
    HttpsTestServer server([&](const HttpsTestServer& s) {
        return "    location = /to-http { return 302 http://127.0.0.1:" + std::to_string(s.trustedPort()) +
               "/update/artifact.run; }\n"
               "    location = /truncated { proxy_pass http://127.0.0.1:" + std::to_string(cutShort.port()) +
               "; proxy_buffering off; }\n"
               "    location = /unknown-length { proxy_pass http://127.0.0.1:" + std::to_string(endless.port()) +
               "; proxy_buffering off; }\n";
    });
    ASSERT_TRUE(server.running()) << "nginx did not start";

    std::string artifact;
    for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i) artifact.push_back(static_cast<char>((i * 131) & 0xff));
    qz::test::writeBytes(server.siteRoot() / "update" / "artifact.run", artifact);
    ArtifactHasher expectedHash;
    expectedHash.update(artifact.data(), artifact.size());
    const auto expectedDigest = expectedHash.finish();

    {
        SCOPED_TRACE("a whole download: Started with the length, Progress adding up to it, Finished last");
        TempFolder dir;
        Recorded rec;
        DownloadLimits limits;
        limits.progressInterval = std::chrono::milliseconds(0);  // every chunk reported
        const auto got = downloadUpdate(server.url("/update/artifact.run"), dir / "u.run", rec.listener(), limits);
        ASSERT_TRUE(got.ok()) << got.error();
        EXPECT_EQ(got.value().size, artifact.size());
        EXPECT_EQ(got.value().digest, expectedDigest);
        EXPECT_EQ(qz::test::readBytes(dir / "u.run"), artifact);
        ASSERT_GE(rec.events.size(), 3u);
        EXPECT_EQ(rec.events.front().kind, DownloadEvent::Kind::Started);
        EXPECT_EQ(rec.events.front().contentLength, std::optional<std::uint64_t>(artifact.size()));
        EXPECT_EQ(rec.events.back().kind, DownloadEvent::Kind::Finished);
        std::uint64_t sum = 0;
        for (size_t i = 1; i + 1 < rec.events.size(); ++i) {
            EXPECT_EQ(rec.events[i].kind, DownloadEvent::Kind::Progress);
            EXPECT_GT(rec.events[i].chunkLength, 0u);
            sum += rec.events[i].chunkLength;
        }
        EXPECT_EQ(sum, artifact.size());
    }
    {
        SCOPED_TRACE("coalesced progress still adds up to every byte");
        TempFolder dir;
        Recorded rec;
        DownloadLimits limits;
        limits.progressInterval = std::chrono::hours(1);
        ASSERT_TRUE(downloadUpdate(server.url("/update/artifact.run"), dir / "u.run", rec.listener(), limits).ok());
        ASSERT_EQ(rec.events.size(), 3u) << "one Progress event carries everything";
        EXPECT_EQ(rec.events[1].chunkLength, artifact.size());
    }

    DownloadLimits small;
    small.maxBytes = 100000;
    DownloadLimits quick;
    quick.timeouts.connect = std::chrono::milliseconds(700);
    const struct {
        const char* what;
        std::string url;
        DownloadLimits limits;
        std::string error;       // exact, or a prefix when prefixOnly
        bool prefixOnly;
    } failures[] = {
        {"404", server.url("/update/nothing.run"), {}, "update download failed (404)", false},
        {"503", server.url("/unavailable"), {}, "update download failed (503)", false},
        {"plain http", "http://127.0.0.1:" + std::to_string(server.trustedPort()) + "/update/artifact.run", {},
         "update download refused: not an https URL: http://127.0.0.1:" + std::to_string(server.trustedPort()) +
             "/update/artifact.run",
         false},
        {"redirect off https", server.url("/to-http"), {},
         "update download failed: redirected to an address that is not https", false},
        {"untrusted certificate", server.untrustedUrl("/update/artifact.run"), {}, "update download failed: ", true},
        {"nothing listening", "https://127.0.0.1:" + std::to_string(HttpsTestServer::closedPort()) + "/u.run", {},
         "update download failed: ", true},
        {"too many redirects", server.url("/hop/11"), {}, "update download failed: ", true},
        {"announced size over the limit", server.url("/update/artifact.run"), small,
         "update download is larger than the limit of 100000 bytes", false},
        {"unannounced size over the limit", server.url("/unknown-length"), small,
         "update download is larger than the limit of 100000 bytes", false},
        {"cut short", server.url("/truncated"), {}, "update download was cut short: ", true},
        {"no TLS answer", "https://127.0.0.1:" + std::to_string(noTls.port()) + "/u.run", quick,
         "update download failed: no connection to the update server within 700 ms", false},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        TempFolder dir;
        Recorded rec;
        const auto got = downloadUpdate(f.url, dir / "u.run", rec.listener(), f.limits);
        ASSERT_FALSE(got.ok());
        if (f.prefixOnly) {
            EXPECT_EQ(got.error().rfind(f.error, 0), 0u) << got.error();
            EXPECT_GT(got.error().size(), f.error.size()) << "the client's own description follows";
        } else {
            EXPECT_EQ(got.error(), f.error);
        }
        for (const auto& e : rec.events) EXPECT_NE(e.kind, DownloadEvent::Kind::Finished);
    }
    if (TinyDisk disk; disk.mounted()) {
        SCOPED_TRACE("a download that does not fit on the disk");
        const auto got = downloadUpdate(server.url("/update/artifact.run"), disk.path() / "u.run", {});
        ASSERT_FALSE(got.ok());
        EXPECT_EQ(got.error(), "update download could not be written: No space left on device (os error 28)");
    } else {
        std::fprintf(stderr, "note: the full-disk case needs a tmpfs mount, which this machine refuses\n");
    }
    {
        SCOPED_TRACE("an existing target is never written through");
        TempFolder dir;
        qz::test::writeBytes(dir / "u.run", "keep");
        const auto got = downloadUpdate(server.url("/update/artifact.run"), dir / "u.run", {});
        ASSERT_FALSE(got.ok());
        EXPECT_EQ(got.error(), "update download could not be written: File exists (os error 17)");
        EXPECT_EQ(qz::test::readBytes(dir / "u.run"), "keep");
    }
}

}  // namespace
