// Update downloads against a real HTTPS server: events, limits, refusals,
// a download cut short and a disk that is full.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/updater/update_download.h"
#include "support/https_test_server.h"
#include "support/lying_http_server.h"
#include "support/minisign_fixture.h"
#include "support/process_shared.h"

namespace {

namespace fs = std::filesystem;
using qz::core::updater::ArtifactHasher;
using qz::core::updater::DownloadEvent;
using qz::core::updater::DownloadLimits;
using qz::core::updater::downloadUpdate;
using qz::test::HttpsTestServer;
using qz::test::LyingHttpServer;
using qz::test::ProcessShared;
using qz::test::SilentListener;

// The listener keeps a pointer to this object, so the object must stay in place and outlive the
// download that reports to it.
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
    // The error_code overload keeps a failed removal from throwing out of the destructor.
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
        // Mounting usually needs privileges. A refusal is not an error here: `mounted_` stays
        // false and the test skips itself.
        mounted_ = std::system(("mount -t tmpfs -o size=1m tmpfs '" + path_.string() + "' 2>/dev/null").c_str()) == 0;
    }
    // The unmount has to come first, because a folder cannot be removed while a file system is
    // mounted on it.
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

// The site every case downloads from: the HTTPS server with its extra
// routes and the plain servers behind them, and a 3 MiB artifact.
struct Site {
    LyingHttpServer cutShort{300000, 120000};  // promises 300000 bytes, sends 120000
    LyingHttpServer endless{0, 300000};        // no length given (chunked to the client), 300000 bytes
    SilentListener noTls;                      // takes the connection, never a TLS word
    // Members are built in declaration order, so `cutShort` and `endless` already have their ports
    // whenever the server asks for these routes. Moving `server` above them would read ports of
    // objects not yet built. With proxy_buffering off, nginx hands on the bytes as they arrive.
    HttpsTestServer server{[this](const HttpsTestServer& s) {
        return "    location = /to-http { return 302 http://127.0.0.1:" + std::to_string(s.trustedPort()) +
               "/update/artifact.run; }\n"
               "    location = /truncated { proxy_pass http://127.0.0.1:" +
               std::to_string(cutShort.port()) +
               "; proxy_buffering off; }\n"
               "    location = /unknown-length { proxy_pass http://127.0.0.1:" +
               std::to_string(endless.port()) + "; proxy_buffering off; }\n";
    }};
    std::string artifact;
    qz::core::updater::ArtifactDigest digest{};

    Site() {
        // Makes 3145745 bytes: 0, 131, 6 and so on. Since 131 is odd, every byte value occurs
        // within each 256 bytes, zeros and line ends included. The extra 17 bytes keep the size
        // from being a round multiple of a block.
        for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i) artifact.push_back(static_cast<char>((i * 131) & 0xff));
        qz::test::writeBytes(server.siteRoot() / "update" / "artifact.run", artifact);
        // Hashes the bytes in one call, while a download delivers them in pieces; the digests must
        // be equal all the same.
        ArtifactHasher hash;
        hash.update(artifact.data(), artifact.size());
        digest = hash.finish();
    }
};

// One site serves every case the process runs: installing the test CA is
// the slow part (the build runs these cases in one process).
[[maybe_unused]] const auto* const kSite = ::testing::AddGlobalTestEnvironment(new ProcessShared<Site>);

class UpdateDownload : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so a machine that cannot run the
        // server skips these cases instead of failing them.
        if (auto reason = HttpsTestServer::unavailableReason()) GTEST_SKIP() << *reason;
        ASSERT_TRUE(site().server.running()) << "nginx did not start";
    }
    // Returned as const because all the cases share it: one that changed the site would affect the
    // ones after it.
    static const Site& site() { return ProcessShared<Site>::get(); }
};

TEST_F(UpdateDownload, AWholeDownloadStartsWithTheLengthReportsProgressAddingUpToItAndFinishesLast) {
    TempFolder dir;
    Recorded rec;
    DownloadLimits limits;
    limits.progressInterval = std::chrono::milliseconds(0);  // every chunk reported
    const auto got = downloadUpdate(site().server.url("/update/artifact.run"), dir / "u.run", rec.listener(), limits);
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_EQ(got.value().size, site().artifact.size());
    EXPECT_EQ(got.value().digest, site().digest);
    EXPECT_EQ(qz::test::readBytes(dir / "u.run"), site().artifact);
    // The least possible is Started, one Progress and Finished; the checks on the first and last
    // event below rely on there being events at all.
    ASSERT_GE(rec.events.size(), 3u);
    EXPECT_EQ(rec.events.front().kind, DownloadEvent::Kind::Started);
    EXPECT_EQ(rec.events.front().contentLength, std::optional<std::uint64_t>(site().artifact.size()));
    EXPECT_EQ(rec.events.back().kind, DownloadEvent::Kind::Finished);
    std::uint64_t sum = 0;
    // Starts at 1 and stops before the last index, which leaves out Started and Finished.
    // Everything between must be a Progress event that carries at least one byte.
    for (size_t i = 1; i + 1 < rec.events.size(); ++i) {
        EXPECT_EQ(rec.events[i].kind, DownloadEvent::Kind::Progress);
        EXPECT_GT(rec.events[i].chunkLength, 0u);
        sum += rec.events[i].chunkLength;
    }
    EXPECT_EQ(sum, site().artifact.size());
}

TEST_F(UpdateDownload, CoalescedProgressStillAddsUpToEveryByte) {
    TempFolder dir;
    Recorded rec;
    DownloadLimits limits;
    // No interval of an hour ends during the test, so the bytes must be held back and reported
    // together before Finished. Without that last report the total would fall short.
    limits.progressInterval = std::chrono::hours(1);
    ASSERT_TRUE(downloadUpdate(site().server.url("/update/artifact.run"), dir / "u.run", rec.listener(), limits).ok());
    ASSERT_EQ(rec.events.size(), 3u) << "one Progress event carries everything";
    EXPECT_EQ(rec.events[1].chunkLength, site().artifact.size());
}

TEST_F(UpdateDownload, ADownloadThatDoesNotFitOnTheDisk) {
    TinyDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "the full-disk case needs a tmpfs mount, which this machine refuses";
    // The artifact is about three times the size of the disk, so writing must fail partway with
    // the system's own error text.
    const auto got = downloadUpdate(site().server.url("/update/artifact.run"), disk.path() / "u.run", {});
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error(), "update download could not be written: No space left on device (os error 28)");
}

// The download must create its target itself. A file already there causes an error, and its four
// bytes stay as they were.
TEST_F(UpdateDownload, AnExistingTargetIsNeverWrittenThrough) {
    TempFolder dir;
    qz::test::writeBytes(dir / "u.run", "keep");
    const auto got = downloadUpdate(site().server.url("/update/artifact.run"), dir / "u.run", {});
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error(), "update download could not be written: File exists (os error 17)");
    EXPECT_EQ(qz::test::readBytes(dir / "u.run"), "keep");
}

// How a failure's error reads: exactly the text, the text and then the
// address, or the text and then the client's own description.
enum class Reads { Exactly, ThenTheAddress, ThenTheClientsWords };

// A download that fails: the address (from the site), the limits, and the error.
struct Failure {
    const char* name;
    // A function and not a string, because the table is filled during static initialisation, while
    // the ports are known only from the site passed in when the test runs.
    std::function<std::string(const Site&)> url;
    DownloadLimits limits;
    std::string error;
    Reads reads;
    // GoogleTest finds this by name and prints the case's name where it would otherwise dump the
    // struct's bytes.
    friend void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }
};

// 100000 is below both the 3145745 bytes of the artifact and the 300000 bytes sent without a
// length, so one limit serves the announced and the unannounced case.
DownloadLimits smallLimit() {
    DownloadLimits limits;
    limits.maxBytes = 100000;
    return limits;
}

DownloadLimits quickConnect() {
    DownloadLimits limits;
    // The same number appears in the error text of the NoTlsAnswer case, so the two must change
    // together. The peer there accepts the connection but never answers the TLS handshake, and the
    // wait for that counts against this limit too.
    limits.timeouts.connect = std::chrono::milliseconds(700);
    return limits;
}

// Each row needs a unique name made of letters, digits or underscores, because it becomes part of
// a test name. Rows that end in the client's own words fix only the start of the error, as the
// rest depends on the client library.
const Failure kFailures[] = {
    {"NotFound",
     [](const Site& s) { return s.server.url("/update/nothing.run"); },
     {},
     "update download failed (404)",
     Reads::Exactly},
    {"Unavailable",
     [](const Site& s) { return s.server.url("/unavailable"); },
     {},
     "update download failed (503)",
     Reads::Exactly},
    {"PlainHttp",
     [](const Site& s) {
         return "http://127.0.0.1:" + std::to_string(s.server.trustedPort()) + "/update/artifact.run";
     },
     {},
     "update download refused: not an https URL: ",
     Reads::ThenTheAddress},
    {"RedirectOffHttps",
     [](const Site& s) { return s.server.url("/to-http"); },
     {},
     "update download failed: redirected to an address that is not https",
     Reads::Exactly},
    {"UntrustedCertificate",
     [](const Site& s) { return s.server.untrustedUrl("/update/artifact.run"); },
     {},
     "update download failed: ",
     Reads::ThenTheClientsWords},
    {"NothingListening",
     [](const Site&) { return "https://127.0.0.1:" + std::to_string(HttpsTestServer::closedPort()) + "/u.run"; },
     {},
     "update download failed: ",
     Reads::ThenTheClientsWords},
    {"TooManyRedirects",
     [](const Site& s) { return s.server.url("/hop/11"); },
     {},
     "update download failed: ",
     Reads::ThenTheClientsWords},
    {"AnnouncedSizeOverTheLimit", [](const Site& s) { return s.server.url("/update/artifact.run"); }, smallLimit(),
     "update download is larger than the limit of 100000 bytes", Reads::Exactly},
    {"UnannouncedSizeOverTheLimit", [](const Site& s) { return s.server.url("/unknown-length"); }, smallLimit(),
     "update download is larger than the limit of 100000 bytes", Reads::Exactly},
    {"CutShort",
     [](const Site& s) { return s.server.url("/truncated"); },
     {},
     "update download was cut short: ",
     Reads::ThenTheClientsWords},
    {"NoTlsAnswer", [](const Site& s) { return "https://127.0.0.1:" + std::to_string(s.noTls.port()) + "/u.run"; },
     quickConnect(), "update download failed: no connection to the update server within 700 ms", Reads::Exactly},
};

// Inherits the skip and the server check from UpdateDownload, so the failure cases are skipped
// under the same conditions.
class UpdateDownloadFailure : public UpdateDownload, public ::testing::WithParamInterface<Failure> {};

TEST_P(UpdateDownloadFailure, FailsWithItsErrorAndNeverFinishes) {
    const Failure& f = GetParam();
    // Built once and kept, so the address compared with the error text is the very one passed to
    // the download.
    const std::string url = f.url(site());
    TempFolder dir;
    Recorded rec;
    const auto got = downloadUpdate(url, dir / "u.run", rec.listener(), f.limits);
    ASSERT_FALSE(got.ok());
    switch (f.reads) {
    case Reads::Exactly: EXPECT_EQ(got.error(), f.error); break;
    case Reads::ThenTheAddress: EXPECT_EQ(got.error(), f.error + url); break;
    case Reads::ThenTheClientsWords:
        // rfind with position 0 can match only at the start, so this asks whether the error begins
        // with the expected text.
        EXPECT_EQ(got.error().rfind(f.error, 0), 0u) << got.error();
        EXPECT_GT(got.error().size(), f.error.size()) << "the client's own description follows";
        break;
    }
    // Other events may come before a failure, for instance when the transfer breaks off midway;
    // only Finished is ruled out.
    for (const auto& e : rec.events) EXPECT_NE(e.kind, DownloadEvent::Kind::Finished);
}

// The last argument names each case after its row, giving
// UpdateDownload/UpdateDownloadFailure.FailsWithItsErrorAndNeverFinishes/NotFound instead of a
// bare index.
INSTANTIATE_TEST_SUITE_P(UpdateDownload, UpdateDownloadFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

}  // namespace
