// What a program the host starts inherits of the host's signal set-up: no
// ignored signal and no blocked one, through every way the platform layer
// starts a program. A child that inherits an ignored SIGPIPE never learns
// that its reader went away; one that inherits an ignored SIGTERM or SIGHUP
// cannot be stopped the ordinary way; one that inherits a blocked mask
// misses the signals it waits for.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/program_launch.h"
#include "platform/process.h"
#include "support/file_test_support.h"

namespace qz::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The child reads its own SigIgn and SigBlk lines of /proc/self/status.
// (Not through a shell: the shell clears its signal mask as it starts.)
const std::vector<std::string> kReport = {"-E", "^Sig(Ign|Blk):", "/proc/self/status"};

// The signals a host might ignore (a server ignores SIGPIPE, a program run
// under nohup SIGHUP, ...): every one a program can be sent, real-time ones
// included. SIGCHLD stays: ignored, it would reap the children before the
// tests could wait for them. The two signals between 31 and SIGRTMIN are the
// C library's own: a child of posix_spawn starts with them ignored, and the
// library in the program sets them up as it needs them.
std::vector<int> ignorableSignals() {
    std::vector<int> signals;
    for (int s = 1; s < 32; ++s) {
        if (s != SIGKILL && s != SIGSTOP && s != SIGCHLD) signals.push_back(s);
    }
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
    return signals;
}

// The signal mask of a /proc status line ("SigIgn:\t0000000000001000").
std::uint64_t maskOf(const std::string& report, const std::string& field) {
    const auto at = report.find(field + ":");
    if (at == std::string::npos) return ~std::uint64_t{0};
    return std::stoull(report.substr(at + field.size() + 1), nullptr, 16);
}

std::uint64_t bit(int signal) { return std::uint64_t{1} << (signal - 1); }

// Sets the host's signals up as badly as a host can for its children, on
// the calling thread (the one that starts them): every signal a program can
// be sent ignored, a handler on SIGUSR1, and SIGUSR2, SIGINT and a real-time
// signal blocked. Puts everything back afterwards.
class ChildSignals : public ::testing::Test {
protected:
    void SetUp() override {
        for (int s : ignorableSignals()) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            ASSERT_EQ(::sigaction(s, &ignore, &saved_[s]), 0) << s;
        }
        struct sigaction handled {};
        handled.sa_handler = [](int) {};
        ASSERT_EQ(::sigaction(SIGUSR1, &handled, nullptr), 0);
        sigset_t blocked;
        sigemptyset(&blocked);
        for (int s : {SIGUSR2, SIGINT, SIGRTMIN + 1}) sigaddset(&blocked, s);
        ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &savedMask_), 0);
    }
    void TearDown() override {
        ::pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
        for (int s : ignorableSignals()) ::sigaction(s, &saved_[s], nullptr);
    }

    // Fails the test for every signal the child still ignores or blocks.
    static void expectDefaults(const std::string& what, const std::string& report) {
        SCOPED_TRACE(what + ", whose report was:\n" + report);
        const std::uint64_t ignored = maskOf(report, "SigIgn");
        std::vector<int> stillIgnored;
        for (int s : ignorableSignals()) {
            if ((ignored & bit(s)) != 0) stillIgnored.push_back(s);
        }
        EXPECT_EQ(stillIgnored, std::vector<int>{}) << "signals the child still ignores";
        EXPECT_EQ(maskOf(report, "SigBlk"), 0u) << "the child starts with signals blocked";
    }

    struct sigaction saved_[65] = {};
    sigset_t savedMask_;
};

// The report of a child of launch(), through its pipe.
std::string reportThroughLaunch() {
    LaunchRequest request;
    request.program = "/bin/grep";
    request.args = kReport;
    request.out = Stdio::pipe();
    auto started = launch(request);
    if (!started.ok()) return "launch failed: " + started.error();
    std::string report;
    char buffer[256];
    for (long long n; (n = readSome(started.value().stdoutPipe(), buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<size_t>(n));
    }
    started.value().wait();
    return report;
}

// The status of a detached child, read from its /proc entry while it
// sleeps: it is found by its one argument, which no other process has.
std::string reportWhenDetached(posix::Output output) {
    static int launches = 0;
    const std::string marker = "600." + std::to_string(::getpid()) + std::to_string(++launches);
    const auto launched = posix::launchDetached({"sleep", marker}, output);
    if (!launched.ok()) return "launchDetached failed: " + launched.error();
    const std::string cmdline = "sleep" + std::string(1, '\0') + marker + std::string(1, '\0');
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until) {
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            if (test::readBytes(entry.path() / "cmdline") != cmdline) continue;
            std::istringstream status(test::readBytes(entry.path() / "status"));
            ::kill(std::stoi(name), SIGKILL);  // the host's reaper collects it
            std::string report;
            for (std::string line; std::getline(status, line);) {
                if (line.rfind("Sig", 0) == 0) report += line + "\n";
            }
            return report;
        }
        std::this_thread::sleep_for(5ms);
    }
    return "the detached child was not found";
}

TEST_F(ChildSignals, EveryWayOfStartingAProgramGivesItDefaultHandlingAndNothingBlocked) {
    const struct {
        const char* what;
        std::function<std::string()> report;
    } entries[] = {
        {"launch", reportThroughLaunch},
        {"runCaptured",
         [] {
             std::vector<std::string> argv = {"grep"};
             argv.insert(argv.end(), kReport.begin(), kReport.end());
             const auto run = posix::runCaptured(argv);
             return run.ok() ? run.value().output : "runCaptured failed: " + run.error();
         }},
        {"launchDetached, output inherited", [] { return reportWhenDetached(posix::Output::Inherited); }},
        {"launchDetached, output discarded", [] { return reportWhenDetached(posix::Output::Discarded); }},
    };
    for (const auto& entry : entries) expectDefaults(entry.what, entry.report());
}

}  // namespace
}  // namespace qz::platform
