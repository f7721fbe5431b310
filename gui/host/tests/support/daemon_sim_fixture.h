#pragma once
// A sandbox for tests that run the simulated capture daemon: a temporary
// resource folder holding daemon/quorvane-daemon.exe, a temporary APPDATA,
// no QZ_SIM_* variables, and a recorder for the events the host emits.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/commands/host_services.h"
#include "support/event_recorder.h"
#include "support/test_files.h"

namespace qz::test {

namespace fs = std::filesystem;

// The simulator's sources, beside this repository's host folder.
inline fs::path daemonSimSource() {
    return fs::weakly_canonical(fs::path(__FILE__).parent_path() / "../../../../tools/daemon-sim");
}

// Copies the simulator into `folder` under `name`, with its modules beside it.
inline fs::path installDaemonSim(const fs::path& folder, const std::string& name) {
    fs::create_directories(folder);
    fs::copy(daemonSimSource() / "qzsim", folder / "qzsim",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path entry = folder / name;
    fs::copy_file(daemonSimSource() / "quorvane-daemon.py", entry, fs::copy_options::overwrite_existing);
    fs::permissions(entry, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    return entry;
}

inline bool processAlive(pid_t pid) {
    const std::string stat = readBytes("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

class DaemonSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qz-daemon-test-XXXXXX";
        root_ = fs::path(mkdtemp(pattern));
        resources_ = root_ / "bundle";
        daemon_ = installDaemonSim(resources_ / "daemon", "quorvane-daemon.exe");
        appdata_ = root_ / "appdata";
        fs::create_directories(appdata_);
        if (const char* v = std::getenv("APPDATA")) savedAppData_ = v;
        setenv("APPDATA", appdata_.c_str(), 1);
        for (const char* var : {"QZ_SIM_PAIR_DELAY", "QZ_SIM_PAIRING", "QZ_SIM_FAULTS", "QZ_SIM_HEARTBEAT_SECONDS",
                                "QZ_SIM_LEAK_SECONDS", "QZ_SIM_LEAK_WRITE_MS", "QZ_SIM_FLOOD_BYTES"}) {
            unsetenv(var);
        }
        services_.resourceFolder = [this] { return core::Outcome<fs::path>::success(resources_); };
        services_.emitEvent = [this](const std::string& n, const nlohmann::json& p) { events_.emit(n, p); };
    }

    void TearDown() override {
        for (pid_t pid : spawned_) ::kill(pid, SIGKILL);
        if (savedAppData_) setenv("APPDATA", savedAppData_->c_str(), 1);
        else unsetenv("APPDATA");
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path dataFolder() const { return appdata_ / "Quorvane"; }
    // Writes the simulator's scenario knobs for this test.
    void scenario(const nlohmann::json& knobs) { writeBytes(dataFolder() / "sim.json", knobs.dump()); }
    // A process the test started or caused; killed at the end of the test.
    void track(pid_t pid) { spawned_.push_back(pid); }
    // How a `leak-output` helper ended ("cut off": a write failed, its reader
    // had closed the pipe; "ran out": its time was up), or "" while it runs.
    std::string leakedHelperEnd(pid_t pid) const {
        const fs::path end = appdata_ / "QuorvaneSim" / "leaked-helper-ends" / (std::to_string(pid) + ".end");
        return fs::exists(end) ? readBytes(end) : std::string();
    }
    // The helpers `leak-output` faults left behind so far, each tracked.
    std::vector<pid_t> leakedHelpers() {
        std::vector<pid_t> pids;
        std::ifstream list(appdata_ / "QuorvaneSim" / "leaked-helpers");
        for (long pid; list >> pid;) {
            pids.push_back(static_cast<pid_t>(pid));
            track(static_cast<pid_t>(pid));
        }
        return pids;
    }

    fs::path root_, resources_, daemon_, appdata_;
    core::HostServices services_;
    EventRecorder events_;
    std::optional<std::string> savedAppData_;
    std::vector<pid_t> spawned_;
};

}  // namespace qz::test
