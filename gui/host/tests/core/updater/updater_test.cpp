// The updater end to end in the core, against a real HTTPS server and real
// minisign signatures: what it runs, what it refuses, and one update at a time.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <future>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/updater/updater.h"
#include "support/https_test_server.h"
#include "support/lying_http_server.h"
#include "support/minisign_fixture.h"

namespace {

namespace fs = std::filesystem;
using qz::core::updater::DownloadEvent;
using qz::core::updater::Updater;
using qz::core::updater::UpdaterSettings;
using qz::core::updater::UpdaterSystem;
using qz::test::HttpsTestServer;
using qz::test::LyingHttpServer;
using qz::test::readBytes;
using qz::test::ThrowawayKey;
using qz::test::writeBytes;

// "ok", or the failure's text.
std::string said(const qz::core::Outcome<qz::core::Done>& outcome) { return outcome.ok() ? "ok" : outcome.error(); }

// What the updater did to the system.
struct Effects {
    std::vector<std::string> launchedBytes;  // the installer's bytes at the moment it was started
    // Every private folder handed out, in order. Tests use the last one to find the waiting
    // installer, and leftNothingBehind() goes through them all.
    std::vector<fs::path> folders;
    // Counts the requests to leave the program; the test process itself keeps running.
    int leaves = 0;
    // When set, the launch fails with this text and no bytes are recorded.
    std::optional<std::string> launchError;
    // Runs at the start of a launch, before anything else, so a test can hold an update at that
    // point.
    std::function<void()> duringLaunch;

    // The callbacks capture `this`, so an Effects object has to outlive the Updater that uses them
    // and must not move. The tests declare it before the updater, which makes it the later one to
    // be destroyed.
    UpdaterSystem system() {
        UpdaterSystem s;
        s.makePrivateFolder = [this] {
            auto folder = qz::platform::createPrivateTempFolder();
            // Only folders that were really created are recorded; a failure is passed on to the
            // updater unchanged.
            if (folder.ok()) folders.push_back(folder.value());
            return folder;
        };
        s.launchInstaller = [this](const fs::path& file) {
            using Launched = qz::platform::Outcome<qz::platform::Done>;
            if (duringLaunch) duringLaunch();
            if (launchError) return Launched::failure(*launchError);
            // Zeroed so that a failed stat() leaves mode 0, which then fails the check below.
            struct stat st {};
            ::stat(file.parent_path().c_str(), &st);
            // The mask drops the file type bits, and 0700 leaves access to the owner only.
            EXPECT_EQ(st.st_mode & 0777, 0700u) << "the download's folder is private";
            // Read now, because this is the content that would be executed, whatever happens to
            // the file afterwards.
            launchedBytes.push_back(readBytes(file));
            return qz::platform::done();
        };
        s.leave = [this] { ++leaves; };
        return s;
    }
    bool leftNothingBehind() const {
        // With no folder recorded this is true as well, so it also holds for an update that was
        // refused before it needed one.
        for (const auto& f : folders) {
            if (fs::exists(f)) return false;
        }
        return true;
    }
};

// The servers, keys and served installers are made once per suite and shared through static
// members. The offer in latest.json and the Updater with its Effects belong to the single test.
class UpdaterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Leaves all the shared pointers null. SetUp tests the same two conditions and skips
        // before anything uses them, and deleting a null pointer does nothing.
        if (HttpsTestServer::unavailableReason() || !ThrowawayKey::available()) return;
        // A download that stops after 64 KiB of 400000 bytes, and a manifest server that never answers.
        stalled_ = new LyingHttpServer(400000, 64 * 1024, LyingHttpServer::Hold::Open);
        silent_ = new LyingHttpServer(0, 0, LyingHttpServer::Hold::Silent);
        // The two misbehaving servers have to exist already, because the configuration needs their
        // ports. They sit behind the HTTPS server, so the updater still sees an https URL.
        server_ = new HttpsTestServer([](const HttpsTestServer&) {
            const auto proxy = [](const char* at, int port) {
                // Buffering is off so that the partial download is passed on as it arrives. The
                // 300 s read timeout is far above the 2 s the updater is given, so the updater
                // gives up first and not the proxy.
                return std::string("    location = ") + at + " { proxy_pass http://127.0.0.1:" + std::to_string(port) +
                       "; proxy_buffering off; proxy_read_timeout 300s; }\n";
            };
            return proxy("/rel/stalled.run", stalled_->port()) + proxy("/rel/silent.json", silent_->port());
        });
        key_ = new ThrowawayKey();
        stranger_ = new ThrowawayKey();
        const fs::path rel = server_->siteRoot() / "rel";
        fs::create_directories(rel);
        std::string bytes;
        for (int i = 0; i < 400000; ++i) bytes.push_back(static_cast<char>((i * 31) >> 3));
        writeBytes(rel / "good.run", bytes);
        // Copied before the next line changes a byte, so artifact_ holds what good.run contains.
        artifact_ = new std::string(bytes);
        // One flipped bit, with the length unchanged: the signature for good.run no longer fits.
        bytes[1234] ^= 0x20;
        writeBytes(rel / "tampered.run", bytes);
    }
    static void TearDownTestSuite() {
        // UpdaterWrongOffer inherits this pair of functions, so it runs once for each of the two
        // suites, and the next SetUpTestSuite fills the same pointers again. The proxying server
        // goes before the servers it forwards to.
        delete server_;
        delete stalled_;
        delete silent_;
        delete key_;
        delete stranger_;
        delete artifact_;
    }
    void SetUp() override {
        // The skips have to come before server_ is used, since it is null when the suite could not
        // be set up.
        if (auto reason = HttpsTestServer::unavailableReason()) GTEST_SKIP() << *reason;
        if (!ThrowawayKey::available()) GTEST_SKIP() << "minisign is not installed";
        ASSERT_TRUE(server_->running());
    }

    // Serves a manifest offering `version` with the given installer and signature.
    static void serve(const std::string& version, const std::string& file, const std::string& signature) {
        // Only a linux-x86_64 entry is written, matching the platform that updater() sets. The
        // signature is not checked here, so a test can pair any file with any signature.
        nlohmann::json manifest{{"version", version},
                                {"notes", "Faster sync"},
                                {"pub_date", "2026-08-20T10:00:00Z"},
                                {"platforms",
                                 {{"linux-x86_64",
                                   {{"url", server_->url("/rel/" + file)}, {"signature", signature}}}}}};
        // Overwrites the previous offer. Tests call check() afterwards so that the updater picks
        // up the new one.
        writeBytes(server_->siteRoot() / "rel" / "latest.json", manifest.dump());
    }
    // The installer signed as the release of `version` for this platform.
    static std::string goodSignature(const std::string& version = "0.2.70") {
        // This signs good.run whichever file the manifest goes on to name; that is what makes the
        // offer of tampered.run a mismatch.
        return key_->signRelease(server_->siteRoot() / "rel" / "good.run", version);
    }

    // `quick`: waits short enough for a test; the product's are the defaults.
    static std::unique_ptr<Updater> updater(Effects& effects, bool quick = false,
                                            const std::string& endpoint = "/rel/latest.json") {
        UpdaterSettings settings;
        // The expected messages say "2 s", so these values and those texts have to change
        // together.
        if (quick) {
            settings.manifest.timeouts.answer = std::chrono::milliseconds(2000);
            settings.limits.timeouts.lowSpeedTime = std::chrono::milliseconds(2000);
        }
        settings.endpoint = server_->url(endpoint);
        settings.publicKey = key_->compiledInPublicKey();
        // The version the offers are measured against: 0.2.70 is newer, 0.2.69-rc.1 is not.
        settings.currentVersion = "0.2.69";
        settings.platform = "linux-x86_64";
        return std::make_unique<Updater>(settings, effects.system());
    }

    static HttpsTestServer* server_;
    static LyingHttpServer* stalled_;
    static LyingHttpServer* silent_;
    static ThrowawayKey* key_;
    static ThrowawayKey* stranger_;
    static std::string* artifact_;
};
HttpsTestServer* UpdaterTest::server_ = nullptr;
LyingHttpServer* UpdaterTest::stalled_ = nullptr;
LyingHttpServer* UpdaterTest::silent_ = nullptr;
ThrowawayKey* UpdaterTest::key_ = nullptr;
ThrowawayKey* UpdaterTest::stranger_ = nullptr;
std::string* UpdaterTest::artifact_ = nullptr;

TEST_F(UpdaterTest, ASignedNewerReleaseIsDownloadedVerifiedStartedAndTheProgramLeaves) {
    serve("0.2.70", "good.run", goodSignature());
    Effects effects;
    auto u = updater(effects);
    // This has to come first, because a download is accepted only for a version that a check has
    // put on offer.
    const auto checked = u->check();
    ASSERT_TRUE(checked.ok()) << checked.error();
    ASSERT_TRUE(checked.value().has_value());
    EXPECT_EQ(checked.value()->version, "0.2.70");
    EXPECT_EQ(checked.value()->notes, "Faster sync");
    EXPECT_EQ(checked.value()->date, "2026-08-20T10:00:00Z");

    std::vector<DownloadEvent::Kind> kinds;
    EXPECT_EQ(said(u->downloadAndInstall("0.2.70", [&](const DownloadEvent& e) { kinds.push_back(e.kind); })), "ok");
    ASSERT_EQ(effects.launchedBytes.size(), 1u);
    EXPECT_EQ(effects.launchedBytes[0], *artifact_) << "the installer started is the verified download";
    EXPECT_EQ(effects.leaves, 1);
    // Only the first and last events are fixed. How many come between them is left open, so the
    // test does not depend on how the data arrives.
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(kinds.front(), DownloadEvent::Kind::Started);
    EXPECT_EQ(kinds.back(), DownloadEvent::Kind::Finished);

    // The program is on its way out: nothing else may start.
    EXPECT_EQ(said(u->downloadAndInstall("0.2.70", {})), "an update is already in progress");
    EXPECT_EQ(effects.launchedBytes.size(), 1u);
}

// An offer of 0.3.0 whose download or signature is wrong: the installer
// served, its signature (made when the case runs), and the error's start.
struct WrongOffer {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    const char* file;
    // A function and not a string, because the list of cases is built when the tests are
    // registered, before SetUpTestSuite has created the keys and the server.
    std::function<std::string()> signature;
    // Compared as a prefix, since some messages go on with details such as the key ids of this
    // run.
    const char* error;
    // GoogleTest finds this overload and prints the case's name; without it the parameter would be
    // shown as raw bytes.
    friend void PrintTo(const WrongOffer& c, std::ostream* os) { *os << c.name; }
};

class UpdaterWrongOffer : public UpdaterTest, public ::testing::WithParamInterface<WrongOffer> {
public:
    static std::vector<WrongOffer> cases() {
        const auto installer = [] { return server_->siteRoot() / "rel" / "good.run"; };
        // Signed as 0.3.0, the version every case offers, so that in the cases using it the
        // release named is not what is wrong.
        const auto good = [] { return goodSignature("0.3.0"); };
        // The last four signatures are made with the right key over the right file, so only the
        // release named in the trusted comment can give them away. 0.3.0-rc.1 against 0.3.0 shows
        // that a matching beginning is not enough.
        return {
            {"TamperedInstaller", "tampered.run", good, "update signature does not match the downloaded file"},
            {"SignedByAnotherKey", "good.run", [=] { return stranger_->sign(installer()); },
             "update signature was made with another key"},
            {"ForgedTrustedComment", "good.run",
             [=] {
                 std::string relabelled = good();
                 // The search starts at the newline so that it cannot match inside "untrusted
                 // comment: ", and + 1 keeps that newline. 17 is the length of "trusted comment:
                 // ", so the effect is to put "forged " in front of the original comment.
                 relabelled.replace(relabelled.find("\ntrusted comment: ") + 1, 17, "trusted comment: forged ");
                 return relabelled;
             },
             "update signature's trusted comment does not match its global signature"},
            {"NotAMinisignSignature", "good.run",
             [] { return std::string("-----BEGIN PGP SIGNATURE-----\nxyz\n-----END PGP SIGNATURE-----\n"); },
             "update signature is not a minisign signature"},
            {"MissingInstaller", "gone.run", good, "update download failed (404)"},
            // Genuine signatures of the publisher that do not name this offer.
            {"AnOlderReleaseOfferedAsNewer", "good.run", [=] { return key_->signRelease(installer(), "0.2.70"); },
             "update signature is for version 0.2.70, not the offered 0.3.0"},
            {"TheReleaseOfAnotherPlatform", "good.run",
             [=] { return key_->signRelease(installer(), "0.3.0", "windows-x86_64"); },
             "update signature is for platform windows-x86_64, not linux-x86_64"},
            {"AVersionThatOnlyStartsAlike", "good.run", [=] { return key_->signRelease(installer(), "0.3.0-rc.1"); },
             "update signature is for version 0.3.0-rc.1, not the offered 0.3.0"},
            {"ACommentThatNamesNoRelease", "good.run", [=] { return key_->sign(installer()); },
             "update signature's trusted comment names no release version and platform"},
        };
    }
};

TEST_P(UpdaterWrongOffer, NothingRunsAndTheDownloadIsDeleted) {
    const WrongOffer& c = GetParam();
    // The signature is made here, when the key and the served installer exist.
    serve("0.3.0", c.file, c.signature());
    Effects effects;
    auto u = updater(effects);
    // The check succeeds even for these offers: it reads the manifest only, and the signature
    // comes into play with the download.
    ASSERT_TRUE(u->check().ok());
    const auto outcome = u->downloadAndInstall("0.3.0", {});
    ASSERT_FALSE(outcome.ok());
    // rfind with position 0 can match only at the very start, so this tests for a prefix without
    // searching the rest.
    EXPECT_EQ(outcome.error().rfind(c.error, 0), 0u) << outcome.error();
    EXPECT_TRUE(effects.launchedBytes.empty());
    EXPECT_EQ(effects.leaves, 0);
    EXPECT_TRUE(effects.leftNothingBehind()) << "the download is deleted";
}

INSTANTIATE_TEST_SUITE_P(UpdaterTest, UpdaterWrongOffer, ::testing::ValuesIn(UpdaterWrongOffer::cases()),
                         [](const ::testing::TestParamInfo<WrongOffer>& info) { return std::string(info.param.name); });

TEST_F(UpdaterTest, OneUpdateAtATime) {
    serve("0.2.70", "good.run", goodSignature());
    Effects effects;
    auto u = updater(effects);
    ASSERT_TRUE(u->check().ok());
    // `launching` tells the test that the first update has reached its installer, and `proceed`
    // lets that update go on.
    std::promise<void> launching, proceed;
    effects.duringLaunch = [&] {
        // A promise can be set only once, so a second launch would throw here.
        launching.set_value();
        proceed.get_future().wait();
    };
    // std::launch::async is required: a deferred call would not start until first.get(), and the
    // wait below would never end.
    auto first = std::async(std::launch::async, [&] { return u->downloadAndInstall("0.2.70", {}); });
    launching.get_future().wait();
    // While the first update is starting its installer, every other request is refused.
    EXPECT_EQ(said(u->download("0.2.70", {})), "an update is already in progress");
    // These are EXPECTs on purpose to keep: returning early would destroy `first`, whose
    // destructor waits for an update that nobody releases any more.
    EXPECT_EQ(said(u->install("0.2.70")), "an update is already in progress");
    EXPECT_EQ(said(u->downloadAndInstall("0.2.70", {})), "an update is already in progress");
    // Has to come before first.get(), which otherwise waits for a launch that is itself waiting
    // for this.
    proceed.set_value();
    EXPECT_EQ(said(first.get()), "ok");
    EXPECT_EQ(effects.launchedBytes.size(), 1u);
}

TEST_F(UpdaterTest, DownloadThenInstallChecksTheFileAgainBeforeItRuns) {
    serve("0.2.70", "good.run", goodSignature());
    {
        Effects effects;
        auto u = updater(effects);
        ASSERT_TRUE(u->check().ok());
        // Being on offer is not enough for install(); the same version must have been downloaded
        // first.
        EXPECT_EQ(said(u->install("0.2.70")), "update 0.2.70 has not been downloaded");
        EXPECT_EQ(said(u->download("9.9.9", {})), "no update 9.9.9 is on offer: check for updates first");
        ASSERT_EQ(said(u->download("0.2.70", {})), "ok");
        EXPECT_TRUE(effects.launchedBytes.empty()) << "a download alone runs nothing";
        EXPECT_EQ(said(u->install("0.2.70")), "ok");
        EXPECT_EQ(effects.launchedBytes, std::vector<std::string>{*artifact_});
        EXPECT_EQ(effects.leaves, 1);
    }
    {
        Effects effects;
        auto u = updater(effects);
        ASSERT_TRUE(u->check().ok());
        ASSERT_EQ(said(u->download("0.2.70", {})), "ok");
        // Something changes the waiting installer before it is started.
        const fs::path file = effects.folders.back() / qz::platform::kUpdateInstallerName;
        std::string bytes = readBytes(file);
        // One bit changes after download() has already reported success, so only a second
        // verification inside install() can notice it.
        bytes[10] ^= 1;
        writeBytes(file, bytes);
        EXPECT_EQ(said(u->install("0.2.70")), "update signature does not match the downloaded file");
        EXPECT_TRUE(effects.launchedBytes.empty());
        EXPECT_TRUE(effects.leftNothingBehind());
    }
}

TEST_F(UpdaterTest, AnInstallerThatCannotStartIsReportedAndTheProgramStays) {
    serve("0.2.70", "good.run", goodSignature());
    Effects effects;
    effects.launchError = "Permission denied (os error 13)";
    auto u = updater(effects);
    ASSERT_TRUE(u->check().ok());
    EXPECT_EQ(said(u->downloadAndInstall("0.2.70", {})),
              "failed to launch the update installer: Permission denied (os error 13)");
    EXPECT_EQ(effects.leaves, 0);
    EXPECT_TRUE(effects.leftNothingBehind());
    // The turn is free again: a later attempt runs.
    effects.launchError.reset();
    // There is no new check() in between: the offer outlives a failed launch, and the installer is
    // downloaded afresh.
    EXPECT_EQ(said(u->downloadAndInstall("0.2.70", {})), "ok");
    EXPECT_EQ(effects.leaves, 1);
}

TEST_F(UpdaterTest, ChecksAnswerNoUpdateOrTheFailure) {
    Effects effects;
    auto u = updater(effects);
    for (const char* notNewer : {"0.2.69", "0.2.68", "0.2.69-rc.1"}) {
        SCOPED_TRACE(notNewer);
        // The signature is genuine for each version, so its age is the only reason not to offer
        // it.
        serve(notNewer, "good.run", goodSignature(notNewer));
        auto checked = u->check();
        ASSERT_TRUE(checked.ok()) << checked.error();
        EXPECT_FALSE(checked.value().has_value()) << "only a strictly newer version is an update";
        // A version that was turned down is not kept as an offer either, so asking for it by name
        // does not get round the check.
        EXPECT_EQ(said(u->downloadAndInstall(notNewer, {})),
                  "no update " + std::string(notNewer) + " is on offer: check for updates first");
    }

    writeBytes(server_->siteRoot() / "rel" / "latest.json", "<html>maintenance</html>");
    auto checked = u->check();
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error(), "update manifest is not valid JSON");

    // A manifest with 2 MiB of notes is refused before it is parsed.
    const nlohmann::json huge{{"version", "0.2.70"}, {"notes", std::string(2 * 1024 * 1024, 'n')}};
    // 2 MiB is 2097152 bytes, twice the limit of 1048576. The document is valid JSON without
    // platforms, so the size message shows that the limit was applied before the content was
    // judged.
    writeBytes(server_->siteRoot() / "rel" / "latest.json", huge.dump());
    checked = u->check();
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error(), "manifest read failed: the manifest is larger than 1048576 bytes");

    fs::remove(server_->siteRoot() / "rel" / "latest.json");
    checked = u->check();
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error(), "manifest fetch failed (404)");
    EXPECT_TRUE(effects.folders.empty()) << "a check downloads nothing";
}

TEST_F(UpdaterTest, AStalledServerEndsTheCheckOrTheDownloadAndTheNextUpdateRuns) {
    Effects effects;
    auto u = updater(effects, true);
    {
        SCOPED_TRACE("a manifest server that never answers");
        // A second updater is needed because the endpoint is fixed in its settings.
        auto silent = updater(effects, true, "/rel/silent.json");
        const auto checked = silent->check();
        ASSERT_FALSE(checked.ok());
        EXPECT_EQ(checked.error(), "manifest request failed: no complete answer from the update server within 2 s");
    }

    // The server sends 65536 of the announced 400000 bytes and then keeps the connection open. The
    // signature does not matter here, since the download never completes.
    serve("0.2.70", "stalled.run", goodSignature());
    ASSERT_TRUE(u->check().ok());
    EXPECT_EQ(said(u->downloadAndInstall("0.2.70", {})),
              "update download stalled: less than 1024 bytes a second for 2 s");
    EXPECT_TRUE(effects.launchedBytes.empty());
    EXPECT_TRUE(effects.leftNothingBehind());

    // The turn was given back: the honest release installs.
    serve("0.2.70", "good.run", goodSignature());
    // The manifest now names another file, so a new check has to replace the stalled offer before
    // the download.
    ASSERT_TRUE(u->check().ok());
    EXPECT_EQ(said(u->downloadAndInstall("0.2.70", {})), "ok");
    EXPECT_EQ(effects.launchedBytes, std::vector<std::string>{*artifact_});
}

}  // namespace
