// start_capture and stop_capture on Windows: the supervisor starts detached
// with both streams appended to daemon.log and outlives its handles; the stop
// ends every process of the daemon's image name through the system's taskkill
// and nothing else.

#include <gtest/gtest.h>

#include <regex>

#include "core/daemon/capture.h"
#include "platform/process.h"
#include "platform/win32/process_end_wait.h"
#include "support/windows_test_support.h"

namespace {

using namespace qz::wintest;

class CaptureWin : public StandinTest {
protected:
    std::uint64_t startOther(const fs::path& program) {
        qz::platform::LaunchRequest request;
        request.program = program;
        request.args = {"hold"};
        auto child = qz::platform::launch(request);
        EXPECT_TRUE(child.ok()) << child.error();
        if (!child.ok()) return 0;
        const auto pid = child.value().id();
        child.value().release();
        track(pid);
        return pid;
    }
};

TEST_F(CaptureWin, SupervisorRunsDetachedAndTaskkillEndsEveryDaemonByImageName) {
    const auto first = qz::core::startCapture(services_);
    ASSERT_TRUE(first.ok) << first.error;
    const std::string log = readBytes(dataFolder() / "start_capture.log");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(log, m, std::regex("start_capture: spawned daemon supervise pid=([0-9]+)\n"))) << log;
    const std::uint64_t supervisor = std::stoull(m[1]);
    track(supervisor);
    EXPECT_TRUE(processAlive(supervisor));
    // Output and error of the supervisor both land in daemon.log.
    EXPECT_TRUE(eventually([&] {
        const std::string daemonLog = readBytes(dataFolder() / "daemon.log");
        return daemonLog.find("supervise pid=" + std::to_string(supervisor) + "\n") != std::string::npos &&
               daemonLog.find("supervise running\n") != std::string::npos;
    })) << readBytes(dataFolder() / "daemon.log");

    // A second daemon of the same image, and a program of another name that
    // only shares a prefix: the stop must end the first two, never the third.
    const auto second = startOther(daemon_);
    const fs::path other = daemon_.parent_path() / "quorvane-daemon-helper.exe";
    fs::copy_file(standinProgram(), other);
    const auto bystander = startOther(other);
    ASSERT_TRUE(eventually([&] { return processAlive(second) && processAlive(bystander); }));

    const auto stopped = qz::core::stopCapture();
    ASSERT_TRUE(stopped.ok);
    EXPECT_TRUE(stopped.value.is_null());
    EXPECT_TRUE(eventually([&] { return !processAlive(supervisor) && !processAlive(second); }));
    EXPECT_TRUE(processAlive(bystander));

    // With nothing left to stop, the stop still answers null.
    EXPECT_TRUE(qz::core::stopCapture().ok);
}

TEST_F(CaptureWin, AMissingDaemonIsLoggedAndReported) {
    fs::remove(daemon_);
    const auto result = qz::core::startCapture(services_);
    ASSERT_FALSE(result.ok);
    EXPECT_EQ(result.error, "failed to start capture: program not found");
    EXPECT_EQ(readBytes(dataFolder() / "start_capture.log"), "start_capture: spawn ERR program not found\n");
}

TEST_F(CaptureWin, TheStopReturnsOnlyOnceEveryDaemonItEndedIsGone) {
    // The uninstall's purge and a following start run right after the stop:
    // a daemon still finishing would hold its files and its log. Windows may
    // finish a process ended by force after taskkill has returned (Wine does
    // it at once), so the kill here is one that lands half a second after
    // the kill step returned.
    std::vector<std::uint64_t> daemons;
    for (int i = 0; i < 3; ++i) daemons.push_back(startOther(daemon_));
    ASSERT_TRUE(eventually([&] {
        for (auto pid : daemons) {
            if (!processAlive(pid)) return false;
        }
        return true;
    }));
    const fs::path killer = scratch_ / "ender.exe";
    fs::copy_file(standinProgram(), killer);
    qz::platform::endByImageNameAndWait(
        "quorvane-daemon.exe",
        [&] {
            qz::platform::LaunchRequest request;
            request.program = killer;
            request.args = {"end-later", "500"};
            for (auto pid : daemons) request.args.push_back(std::to_string(pid));
            auto ender = qz::platform::launch(request);
            ASSERT_TRUE(ender.ok()) << ender.error();
            ender.value().release();
        },
        2000);
    for (auto pid : daemons) EXPECT_FALSE(processAlive(pid)) << pid;
}

}  // namespace
