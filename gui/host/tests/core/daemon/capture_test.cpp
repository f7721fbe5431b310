#include <gtest/gtest.h>
#include <sys/wait.h>

#include <regex>

#include "core/daemon/capture.h"
#include "core/daemon/capture_lock.h"
#include "platform/process.h"
#include "support/daemon_sim_fixture.h"

namespace {

using qz::core::captureLockIsStale;
using qz::test::DaemonSimTest;
using qz::test::eventually;
using qz::test::processAlive;
using qz::test::readBytes;
using qz::test::writeBytes;
namespace fs = std::filesystem;

// The whole int64 range is accepted and nothing beyond: -9223372036854775808 is the smallest
// value, while 9223372036854775808 is one above the largest and gives no value instead of
// wrapping.
TEST(ParseSignedDecimal, AcceptsOnlyAnOptionalSignAndDigits) {
    using qz::core::parseSignedDecimal;
    EXPECT_EQ(parseSignedDecimal("1718000000"), 1718000000);
    EXPECT_EQ(parseSignedDecimal("+5"), 5);
    EXPECT_EQ(parseSignedDecimal("-9223372036854775808"), INT64_MIN);
    for (const char* bad : {"", "+", "-", "+-5", "12a", " 12", "1.5", "9223372036854775808", "0x10"}) {
        EXPECT_FALSE(parseSignedDecimal(bad).has_value()) << bad;
    }
}

TEST(CaptureLockIsStale, TheThirdFieldIsAHeartbeatOfAtMost90Seconds) {
    const std::int64_t now = 1'800'000'000;
    const auto at = [&](std::int64_t age) { return std::to_string(now - age); };
    const std::vector<std::pair<std::string, bool>> cases = {
        {"4242:77:" + at(30), false},
        {"4242:77:" + at(90), false},
        {"4242:77:" + at(91), true},
        {"4242:77:" + at(-3600), false},            // in the future
        {"\n  4242:77:" + at(30) + "\r\n", false},  // surrounding white space
        {"4242:77:" + at(30) + ":extra", false},    // a fourth field does not matter
        {"4242:77:+" + at(30), false},
        {"4242:" + at(30), true},  // only two fields
        {"4242:77:abc", true},     // letters
        {"4242:77:", true},
        {"4242:77: " + at(30), true},
        {"", true},
        {"4242:77:-9223372036854775808", true},
    };
    for (const auto& [text, stale] : cases) EXPECT_EQ(captureLockIsStale(text, now), stale) << text;
}

class StartCapture : public DaemonSimTest {
protected:
    // Pids named by start_capture.log, in order.
    std::vector<pid_t> loggedPids() {
        // The pattern has to match the line startCapture writes, newline included; if that text
        // changes, the list comes back empty.
        std::vector<pid_t> pids;
        const std::string log = readBytes(dataFolder() / "start_capture.log");
        const std::regex line("start_capture: spawned daemon supervise pid=(\\d+)\n");
        for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
            pids.push_back(static_cast<pid_t>(std::stol((*it)[1])));
        }
        for (pid_t pid : pids) track(pid);
        return pids;
    }
};

TEST_F(StartCapture, StaleLocksAreRemovedAndFreshOnesKept) {
    const std::int64_t now = 1'800'000'000;
    const auto clock = [&] { return now; };
    const std::vector<std::pair<std::string, bool>> cases = {
        {"1:2:" + std::to_string(now - 30), true},
        {"1:2:" + std::to_string(now - 91), false},
        {"1:2", false},
        {"1:2:later", false},
        {"1:2:\xFF", true},  // not UTF-8: cannot be read as text, left alone
    };
    // A daemon that only says hello, so the test does not depend on the lock.
    scenario({{"scripted", {{"supervise", {{"stdout", {"hello\n"}}}}}}});
    for (const auto& [text, kept] : cases) {
        writeBytes(dataFolder() / "capture.lock", text);
        ASSERT_TRUE(qz::core::startCapture(services_, clock).ok);
        EXPECT_EQ(fs::exists(dataFolder() / "capture.lock"), kept) << text;
    }
    loggedPids();
}

TEST_F(StartCapture, StartsTheSupervisorWhichWritesStatusAndOutlivesTheStarter) {
    scenario({{"heartbeatSeconds", 0.2}});
    // Start capture from a separate process that exits right away.
    const pid_t starter = fork();
    ASSERT_GE(starter, 0);
    // _exit ends the child at once, without running the exit handlers or flushing the buffers it
    // inherited from the test process.
    if (starter == 0) _exit(qz::core::startCapture(services_).ok ? 0 : 1);
    int status = 0;
    // After waitpid the starter is gone for certain, so a later heartbeat comes from a supervisor
    // that has outlived it.
    ASSERT_EQ(waitpid(starter, &status, 0), starter);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const auto pids = loggedPids();
    ASSERT_EQ(pids.size(), 1u);
    ASSERT_TRUE(eventually([&] { return fs::exists(dataFolder() / "status.json"); }));
    const auto first = nlohmann::json::parse(readBytes(dataFolder() / "status.json"))["updatedAt"].get<long long>();
    EXPECT_EQ(nlohmann::json::parse(readBytes(dataFolder() / "status.json"))["daemonVersion"], "1.4.2");
    // Still beating after its starter is gone.
    EXPECT_TRUE(eventually([&] {
        // An empty read counts as not yet, because parsing empty text would throw.
        const auto text = readBytes(dataFolder() / "status.json");
        return !text.empty() && nlohmann::json::parse(text)["updatedAt"].get<long long>() > first;
    }));
    EXPECT_TRUE(processAlive(pids[0]));
    EXPECT_NE(readBytes(dataFolder() / "daemon.log").find("capture started"), std::string::npos);
}

TEST_F(StartCapture, ASecondStartLeavesTheRunningSupervisorAlone) {
    scenario({{"heartbeatSeconds", 0.2}});
    ASSERT_TRUE(qz::core::startCapture(services_).ok);
    // Without this wait the second daemon could reach the lock first, and the first would be the
    // one to give way.
    ASSERT_TRUE(eventually([&] { return fs::exists(dataFolder() / "capture.lock"); }));
    ASSERT_TRUE(qz::core::startCapture(services_).ok);
    const auto pids = loggedPids();
    // startCapture spawns a daemon each time. It is the second daemon that finds the other
    // running, logs so and exits, hence two logged pids but one survivor.
    ASSERT_EQ(pids.size(), 2u);
    EXPECT_TRUE(eventually([&] { return !processAlive(pids[1]); }));
    EXPECT_TRUE(processAlive(pids[0]));
    EXPECT_NE(readBytes(dataFolder() / "daemon.log").find("capture already running (pid " + std::to_string(pids[0])),
              std::string::npos);
}

TEST_F(StartCapture, DaemonLogIsEmptiedOnlyAbove2MiB) {
    scenario({{"scripted", {{"supervise", {{"stdout", {"out-line\n"}}, {"stderr", {"err-line\n"}}}}}}});
    // 2 MiB is 2 x 1024 x 1024 = 2097152 bytes: a log of that size is kept, one byte more and it
    // is emptied.
    for (const std::uintmax_t size : {std::uintmax_t{2097152}, std::uintmax_t{2097153}}) {
        const fs::path log = dataFolder() / "daemon.log";
        writeBytes(log, std::string(size, 'x'));
        ASSERT_TRUE(qz::core::startCapture(services_).ok);
        const std::uintmax_t kept = size > 2097152 ? 0 : size;
        // Both lines have 9 bytes, so the file ends at 2097152 + 18 = 2097170 or at 0 + 18 = 18.
        // Their order is left open, since stdout and stderr are separate streams.
        ASSERT_TRUE(eventually([&] { return fs::file_size(log) == kept + 18; })) << size;
        const std::string tail = readBytes(log).substr(kept);
        EXPECT_NE(tail.find("out-line\n"), std::string::npos);
        EXPECT_NE(tail.find("err-line\n"), std::string::npos);
    }
    loggedPids();
}

TEST_F(StartCapture, LaunchFailureIsLoggedAndRejected) {
    fs::remove(daemon_);
    const auto r = qz::core::startCapture(services_);
    EXPECT_EQ(r.error, "failed to start capture: program not found");
    EXPECT_EQ(readBytes(dataFolder() / "start_capture.log"), "start_capture: spawn ERR program not found\n");
}

TEST_F(StartCapture, AnUnresolvableDaemonDoesNothingElse) {
    // Heartbeat 3 is long stale, so the lock would go if the clean-up ran. That it stays shows
    // that the daemon is resolved before the lock or the logs are touched.
    writeBytes(dataFolder() / "capture.lock", "1:2:3");
    services_.resourceFolder = [] { return qz::core::Outcome<fs::path>::failure("no bundle"); };
    EXPECT_EQ(qz::core::startCapture(services_).error, "cannot resolve daemon resource: no bundle");
    EXPECT_TRUE(fs::exists(dataFolder() / "capture.lock"));
    EXPECT_FALSE(fs::exists(dataFolder() / "start_capture.log"));
    EXPECT_FALSE(fs::exists(dataFolder() / "daemon.log"));
}

TEST_F(StartCapture, WithoutAppDataTheSupervisorStillStarts) {
    // Without APPDATA the lock and the logs have no place; that must neither fail the start nor
    // create the folder.
    unsetenv("APPDATA");
    EXPECT_TRUE(qz::core::startCapture(services_).ok);
    EXPECT_FALSE(fs::exists(dataFolder()));
}

// stop_capture's kill matches a program name; these tests use a name of
// their own so that they never stop another daemon on the machine.
class StopCapture : public DaemonSimTest {
protected:
    pid_t launch(const fs::path& program, std::vector<std::string> args) {
        qz::platform::LaunchRequest request{program, std::move(args)};
        auto launched = qz::platform::launch(request);
        EXPECT_TRUE(launched.ok()) << launched.error();
        const auto pid = static_cast<pid_t>(launched.value().id());
        launched.value().release();
        track(pid);
        return pid;
    }
    // The test process's own pid keeps test runs going on at the same time from killing each
    // other's daemons.
    std::string uniqueName = "qz-stop-test-" + std::to_string(getpid()) + ".exe";
};

TEST_F(StopCapture, KillsEveryProcessOfThatProgramAndNothingElse) {
    scenario({{"heartbeatSeconds", 0.2}});
    const fs::path daemon = qz::test::installDaemonSim(root_ / "other", uniqueName);
    const pid_t supervisor = launch(daemon, {"supervise"});
    const pid_t pairing = launch(daemon, {"pair"});
    // The name appears in this one's command line, but it runs something else.
    const pid_t bystander = launch("/bin/sh", {"-c", "sleep 30", uniqueName});
    // The lock shows that the supervisor is up, and the last check needs it to exist before the
    // kill.
    ASSERT_TRUE(eventually([&] { return fs::exists(dataFolder() / "capture.lock"); }));

    EXPECT_TRUE(qz::core::stopCapture(uniqueName).value.is_null());
    EXPECT_TRUE(eventually([&] { return !processAlive(supervisor) && !processAlive(pairing); }));
    EXPECT_TRUE(processAlive(bystander));
    EXPECT_TRUE(fs::exists(dataFolder() / "capture.lock"));  // a forced stop leaves the lock behind
}

// Finding nothing to kill counts as success, with the same null value as a real stop.
TEST_F(StopCapture, WithNoDaemonRunningResolvesNull) {
    const auto r = qz::core::stopCapture(uniqueName);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.value.is_null());
}

}  // namespace
