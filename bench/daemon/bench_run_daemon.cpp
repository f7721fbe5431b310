// run_daemon's core round trip (resolve the path, launch with three
// redirected handles, drain both pipes concurrently, wait, decode) against
// the same daemon spawned directly with one output pipe and a plain read
// loop. Prints the median of each and their ratio (goal: at most 1.5).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/daemon/run_daemon.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string directRun(const fs::path& program, const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string p = program.string();
    std::vector<char*> argv{const_cast<char*>(p.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, p.c_str(), &actions, nullptr, argv.data(), environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buf[65536];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status;
    waitpid(pid, &status, 0);
    return text;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F>
double timeOnce(F f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void compare(const char* label, const fs::path& resources, const std::vector<std::string>& args, int rounds) {
    qz::core::HostServices services;
    services.resourceFolder = [&] { return qz::core::Outcome<fs::path>::success(resources); };
    const fs::path daemon = resources / "daemon" / "quorvane-daemon.exe";
    std::vector<double> runner, direct;
    for (int i = 0; i < rounds; ++i) {  // interleaved, so load changes hit both alike
        runner.push_back(timeOnce([&] {
            if (!qz::core::runDaemon(services, args).ok) std::abort();
        }));
        direct.push_back(timeOnce([&] { directRun(daemon, args); }));
    }
    const double r = median(runner), d = median(direct);
    std::printf("%-34s run_daemon %8.3f ms   direct %8.3f ms   ratio %.3f\n", label, r, d, r / d);
}

}  // namespace

int main() {
    char pattern[] = "/tmp/qz-bench-daemon-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    setenv("APPDATA", (root / "appdata").c_str(), 1);

    // The simulated daemon, as a development bundle carries it.
    const fs::path sim = root / "sim";
    fs::create_directories(sim / "daemon");
    fs::copy(fs::path(QZ_DAEMON_SIM_DIR) / "qzsim", sim / "daemon" / "qzsim", fs::copy_options::recursive);
    fs::copy_file(fs::path(QZ_DAEMON_SIM_DIR) / "quorvane-daemon.py", sim / "daemon" / "quorvane-daemon.exe");
    fs::permissions(sim / "daemon" / "quorvane-daemon.exe", fs::perms::owner_all);

    // A minimal daemon, so that the runner's own cost is not hidden behind
    // the interpreter's start-up.
    const fs::path tiny = root / "tiny";
    fs::create_directories(tiny / "daemon");
    std::ofstream(tiny / "daemon" / "quorvane-daemon.exe") << "#!/bin/sh\nprintf '{\"state\":\"owner\"}\\n'\n";
    fs::permissions(tiny / "daemon" / "quorvane-daemon.exe", fs::perms::owner_all);

    compare("simulated daemon, profile-manifest", sim, {"profile-manifest"}, 30);
    compare("minimal sh daemon", tiny, {"retirement-status"}, 200);
    fs::remove_all(root);
    return 0;
}
