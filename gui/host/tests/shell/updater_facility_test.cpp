// The updater facility as the page calls it: against a real HTTPS server
// (with a test CA) and real minisign signatures from a throw-away key. What
// the page receives (the offer's shape, null, error texts, the download
// events tagged with the page's id), that the router runs every call off the
// UI thread, and that only a verified installer is started before the program
// leaves.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QWidget>

#include <nlohmann/json.hpp>

#include "core/commands/dispatcher.h"
#include "platform/update_installer.h"
#include "shell/command_router.h"
#include "shell/notifier.h"
#include "shell/page_channel.h"
#include "shell/shell_calls.h"
#include "shell/updater_facility.h"
#include "support/event_loop.h"
#include "support/https_test_server.h"
#include "support/minisign_fixture.h"
#include "support/recording_installer.h"
#include "support/shell_config_fixture.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using qz::core::CommandResult;
using qz::core::Json;
using qz::test::HttpsTestServer;
using qz::test::ThrowawayKey;
using qz::test::writeBytes;

// Plays an update from offer to installer start against a local server. serve puts a manifest
// where the configured endpoint points, signedBy signs the installer lying beside it, and call
// sends a command through the router and waits for the reply. A check has to come before an
// install, since only an offered version can be installed. Download events and the request to
// leave the program arrive through callbacks the fixture records, and an Answer also keeps the
// thread that replied, which shows whether the work left the UI thread.
struct Answer {
    CommandResult result;
    std::thread::id thread;
};

// The server and both keys are shared by the whole suite; the configuration, the router, the calls
// and the recorded events are new for each test.
class UpdaterFacilityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Leaves the shared pointers null when a tool is lacking. SetUp repeats both checks and
        // skips before it touches them.
        if (HttpsTestServer::unavailableReason() || !ThrowawayKey::available()) return;
        server_ = new HttpsTestServer();
        key_ = new ThrowawayKey();
        stranger_ = new ThrowawayKey();
        fs::create_directories(server_->siteRoot() / "rel");
    }
    static void TearDownTestSuite() {
        // Deleting null does nothing, so this also holds when the suite's setup returned early.
        delete server_;
        delete key_;
        delete stranger_;
        server_ = nullptr;
    }

    void SetUp() override {
        if (auto reason = HttpsTestServer::unavailableReason()) GTEST_SKIP() << *reason;
        if (!ThrowawayKey::available()) GTEST_SKIP() << "minisign is not installed";
        ASSERT_TRUE(server_->running());
        scratch_.emplace("qz-shell-updater-");
        // The scratch folder comes first because the installer's record is written inside it.
        installer_.emplace(*scratch_ / "installer-ran");
        // signedBy signs this very file, so it has to be in place before a test asks for a
        // signature.
        writeBytes(server_->siteRoot() / "rel" / "setup.run", installer_->bytes());

        config_ = qz::shelltest::builtShellConfig();
        config_.version = "0.2.69";
        config_.updaterEndpoints = {server_->url("/rel/latest.json")};
        // Only key_ is known to the configuration, so what stranger_ signs has to be refused.
        config_.updaterPubkey = key_->compiledInPublicKey();
        channel_ = std::make_unique<qz::shell::PageChannel>([](const std::string&, const Json&, qz::core::Reply) {});
        notifications_ = qz::shell::createSystemNotifier(
            {QStringLiteral("test"), QIcon(), [] { return nullptr; }, [] {}});
        calls_ = std::make_unique<qz::shell::ShellCalls>(config_, &window_, notifications_.get());
        // The router gets its own copy of config_, taken here: fields changed after this line
        // would not reach it.
        router_ = std::make_unique<qz::shell::CommandRouter>(std::make_shared<const qz::core::ShellConfig>(config_),
                                                             std::make_shared<qz::core::Dispatcher>());
        router_->setShellCalls(calls_.get());
        qz::shell::registerUpdaterFacility(
            *calls_, config_,
            [this](const std::string& name, const Json& payload) {
                // Events can come from the worker that runs the download while the test's thread
                // reads the list.
                std::lock_guard<std::mutex> lock(mutex_);
                events_.push_back({name, payload});
            },
            [this] { ++leaves_; });
    }
    // Publishes a release under the configured endpoint; a later call replaces it. The signature
    // is passed in separately so that a test can offer one made with the wrong key.
    static void serve(const std::string& version, const std::string& signature) {
        const Json manifest{{"version", version},
                            {"notes", "Faster sync"},
                            {"pub_date", "2026-08-20T10:00:00Z"},
                            {"platforms",
                             {{qz::platform::kUpdatePlatform,
                               {{"url", server_->url("/rel/setup.run")}, {"signature", signature}}}}}};
        writeBytes(server_->siteRoot() / "rel" / "latest.json", manifest.dump());
    }
    // The installer signed by `key` as the release of `version` for this platform.
    std::string signedBy(const ThrowawayKey& key, const std::string& version = "0.2.70") const {
        return key.signRelease(server_->siteRoot() / "rel" / "setup.run", version, qz::platform::kUpdatePlatform);
    }

    // Makes one shell call as the page does, through the router, and waits
    // for its answer, keeping the UI thread's events running.
    Answer call(const std::string& name, const Json& args = Json::object()) {
        // Shared because the reply can then be copied, which a bare promise cannot, and the
        // promise lives as long as the reply does.
        auto promise = std::make_shared<std::promise<Answer>>();
        auto future = promise->get_future();
        router_->route(name, args, [promise](CommandResult r) {
            // The thread is noted inside the reply, so it is the one that answered and not the one
            // that waits.
            promise->set_value(Answer{std::move(r), std::this_thread::get_id()});
        });
        // A wait of zero seconds only asks whether the answer is there, so the UI thread is not
        // blocked between events.
        EXPECT_TRUE(
            qz::shelltest::
                runEventsUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                               std::chrono::seconds(60)))
            << name << " never answered";
        return future.get();
    }

    std::vector<std::pair<std::string, Json>> events() {
        // Hands out a copy made under the lock, which a test can walk through without holding it.
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

    static HttpsTestServer* server_;
    static ThrowawayKey* key_;
    static ThrowawayKey* stranger_;
    std::optional<qz::test::TempFolder> scratch_;
    std::optional<qz::test::RecordingInstaller> installer_;
    qz::core::ShellConfig config_;
    QWidget window_;
    std::unique_ptr<qz::shell::PageChannel> channel_;
    std::unique_ptr<qz::shell::Notifier> notifications_;
    std::unique_ptr<qz::shell::ShellCalls> calls_;
    std::unique_ptr<qz::shell::CommandRouter> router_;
    std::mutex mutex_;
    std::vector<std::pair<std::string, Json>> events_;
    std::atomic<int> leaves_{0};
};
HttpsTestServer* UpdaterFacilityTest::server_ = nullptr;
ThrowawayKey* UpdaterFacilityTest::key_ = nullptr;
ThrowawayKey* UpdaterFacilityTest::stranger_ = nullptr;

// Each test starts its own HTTPS server and test CA, which is slow; the cases
// are grouped into two stories so the suite stays short.

TEST_F(UpdaterFacilityTest, ACheckOffersANewerReleaseInThePagesShapeOffTheUiThread) {
    // Nothing is installed that a check has not offered.
    const Answer unoffered = call("updater|download_and_install", Json{{"version", "0.2.70"}});
    // The refusal comes from the missing check alone: no manifest has been served or asked for in
    // this test yet.
    EXPECT_FALSE(unoffered.result.ok);
    EXPECT_EQ(unoffered.result.error, "no update 0.2.70 is on offer: check for updates first");

    serve("0.2.70", signedBy(*key_));
    const Answer offered = call("updater|check");
    ASSERT_TRUE(offered.result.ok) << offered.result.error;
    // The manifest's notes come back twice, as body and as notes, and currentVersion is the 0.2.69
    // set in SetUp.
    EXPECT_EQ(offered.result.value, (Json{{"version", "0.2.70"},
                                          {"currentVersion", "0.2.69"},
                                          {"body", "Faster sync"},
                                          {"notes", "Faster sync"},
                                          {"date", "2026-08-20T10:00:00Z"}}));
    EXPECT_NE(offered.thread, std::this_thread::get_id()) << "the network is never waited on on the UI thread";

    // Now the manifest names the running version itself. The check still succeeds, with null for
    // "nothing newer".
    serve("0.2.69", signedBy(*key_));
    const Answer none = call("updater|check");
    ASSERT_TRUE(none.result.ok) << none.result.error;
    EXPECT_TRUE(none.result.value.is_null()) << "the running version is not an update: " << none.result.value;
}

TEST_F(UpdaterFacilityTest, OnlyAVerifiedUpdateStartsItsInstallerAndItsDownloadIsReportedToThePagesId) {
    // Signed by another key: refused, nothing runs, the program stays.
    serve("0.2.70", signedBy(*stranger_));
    // The check succeeds even with the stranger's signature; the refusal comes only with the
    // install call.
    ASSERT_TRUE(call("updater|check").result.ok);
    const Answer refused = call("updater|download_and_install", Json{{"version", "0.2.70"}});
    EXPECT_FALSE(refused.result.ok);
    EXPECT_NE(refused.result.error.find("update signature was made with another key"), std::string::npos)
        << refused.result.error;
    EXPECT_TRUE(events().empty()) << "no events were asked for";
    // A started installer runs detached and would leave its mark a little later, so half a second
    // passes before its absence counts.
    qz::shelltest::runEventsFor(std::chrono::milliseconds(500));
    EXPECT_FALSE(installer_->started());
    EXPECT_EQ(leaves_.load(), 0);

    serve("0.2.70", signedBy(*key_));
    ASSERT_TRUE(call("updater|check").result.ok);
    const Answer done = call("updater|download_and_install", Json{{"version", "0.2.70"}, {"events", 7}});
    ASSERT_TRUE(done.result.ok) << done.result.error;
    EXPECT_NE(done.thread, std::this_thread::get_id());

    const auto seen = events();
    // At least one Started, one Progress and one Finished.
    ASSERT_GE(seen.size(), 3u);
    size_t received = 0;
    // The position decides the kind expected: with five events, index 0 is Started, 1 to 3 are
    // Progress and 4 is Finished.
    for (size_t i = 0; i < seen.size(); ++i) {
        const auto& [name, payload] = seen[i];
        EXPECT_EQ(name, qz::shell::kUpdaterDownloadEvent);
        EXPECT_EQ(payload.at("id"), 7) << "every event carries the page's download id";
        const std::string kind = payload.at("event");
        if (i == 0) {
            EXPECT_EQ(kind, "Started");
            // A missing length reads as -1 and fails the comparison instead of throwing.
            EXPECT_EQ(payload.at("data").value("contentLength", -1), static_cast<int>(installer_->bytes().size()));
        } else if (i + 1 == seen.size()) {
            EXPECT_EQ(kind, "Finished");
        } else {
            EXPECT_EQ(kind, "Progress");
            received += payload.at("data").at("chunkLength").get<size_t>();
        }
    }
    // The chunks have to add up to the whole file, so a lost or repeated Progress event is
    // noticed.
    EXPECT_EQ(received, installer_->bytes().size());

    // The installer runs detached; it records its arguments when it gets to run.
    ASSERT_TRUE(qz::shelltest::runEventsUntil([&] { return installer_->recordedArguments().has_value(); }))
        << "the verified installer was not started";
    EXPECT_EQ(*installer_->recordedArguments(), qz::test::RecordingInstaller::expectedArguments());
    // Exactly one request to leave, counted from the zero checked after the refused install.
    EXPECT_EQ(leaves_.load(), 1);
}

}  // namespace
