// Ending the user's processes of one program by name: what a /proc entry
// says about the program a process runs and whether it is alive (read from
// small fake entries, including one whose file fails to read after it was
// opened, as a process that ends mid-read does), and a real kill.
#include "platform/process_kill.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/posix/proc_entry.h"

extern char** environ;

namespace qz::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ProcEntry : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("qz-proc-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // A fake /proc/<pid>: `exe` a link to `exe` (none when empty); `cmdline`
    // its arguments, each ended by a NUL, or (nullopt) a folder, which opens
    // but fails to read, as the file of a process that ends between the
    // open and the read does (ESRCH).
    fs::path entry(const std::string& name, const std::string& exe, std::optional<std::string> cmdline) {
        const fs::path dir = root_ / name;
        fs::create_directories(dir);
        if (!exe.empty()) fs::create_symlink(exe, dir / "exe");
        if (cmdline) {
            std::ofstream(dir / "cmdline", std::ios::binary) << *cmdline;
        } else {
            fs::create_directories(dir / "cmdline");
        }
        return dir;
    }

    fs::path root_;
};

TEST_F(ProcEntry, TheProgramIsTheExecutableOrTheScriptItsInterpreterRuns) {
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string exe;
        std::optional<std::string> cmdline;
        bool runs;
    };
    const Case cases[] = {
        {"the executable", "/opt/q/quorvane-daemon.exe", ""s, true},
        {"a replaced executable", "/opt/q/quorvane-daemon.exe (deleted)", ""s, true},
        {"a longer name", "/opt/q/quorvane-daemon.exe.old", ""s, false},
        {"a script after an option", "/usr/bin/python3", "python3\0-u\0/x/quorvane-daemon.exe\0"s, true},
        {"a shell script", "/bin/dash", "sh\0/x/quorvane-daemon.exe\0"s, true},
        {"the name as a later argument", "/usr/bin/python3", "python3\0/x/other.py\0quorvane-daemon.exe\0"s, false},
        {"an interpreter with no script", "/usr/bin/node", "node\0"s, false},
        {"not an interpreter", "/usr/bin/vim", "vim\0quorvane-daemon.exe\0"s, false},
        {"no executable to read (gone, or not ours)", "", "python3\0quorvane-daemon.exe\0"s, false},
        {"a command line that fails to read after its open", "/bin/sh", std::nullopt, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path dir = entry(std::to_string(++n), c.exe, c.cmdline);
        bool runs = !c.runs;
        EXPECT_NO_THROW(runs = runsProgram(dir, "quorvane-daemon.exe")) << c.what;
        EXPECT_EQ(runs, c.runs) << c.what;
    }
}

TEST_F(ProcEntry, AProcessIsRunningUntilItIsAZombieOrItsEntryCannotBeRead) {
    const struct {
        const char* what;
        std::optional<std::string> stat;  // nullopt: a folder, which fails to read
        bool running;
    } cases[] = {
        {"sleeping", "4242 (sh) S 1 4242", true},
        {"running, a name with a bracket and spaces", "4242 (a) b c) R 1 4242", true},
        {"a zombie", "4242 (sh) Z 1 4242", false},
        {"dead", "4242 (sh) X 1 4242", false},
        {"a cut-off line", "4242 (sh)", false},
        {"a file that fails to read after its open", std::nullopt, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const fs::path dir = root_ / ("s" + std::to_string(++n));
        fs::create_directories(dir);
        if (c.stat) {
            std::ofstream(dir / "stat") << *c.stat;
        } else {
            fs::create_directories(dir / "stat");
        }
        bool running = !c.running;
        EXPECT_NO_THROW(running = stillRunning(dir)) << c.what;
        EXPECT_EQ(running, c.running) << c.what;
    }
    EXPECT_FALSE(stillRunning(root_ / "no-such-process"));
    EXPECT_EQ(readProcFile(root_ / "no-such-process" / "stat"), "");
}

pid_t spawnShell(const fs::path& script) {
    pid_t pid = -1;
    std::string program = "/bin/sh";
    std::string arg = script.string();
    char* argv[] = {program.data(), arg.data(), nullptr};
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    return pid;
}

TEST_F(ProcEntry, TheKillEndsTheScriptOfThatNameAndWaitsForItLeavingOthersAlone) {
    const fs::path target = root_ / "qz-kill-target.sh";
    const fs::path other = root_ / "qz-kill-other.sh";
    std::ofstream(target) << "sleep 30\n";
    std::ofstream(other) << "sleep 30\n";
    const pid_t victim = spawnShell(target);
    const pid_t bystander = spawnShell(other);
    ASSERT_GT(victim, 0);
    ASSERT_GT(bystander, 0);
    // Until each has exec'd its shell, its /proc entry still names this test.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while ((!runsProgram("/proc/" + std::to_string(victim), "qz-kill-target.sh") ||
            !runsProgram("/proc/" + std::to_string(bystander), "qz-kill-other.sh")) &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(5ms);
    }

    killByImageName("qz-kill-target.sh");

    // The kill waited until the process died: it is a zombie now, not running.
    EXPECT_FALSE(stillRunning("/proc/" + std::to_string(victim)));
    int status = 0;
    ASSERT_EQ(::waitpid(victim, &status, 0), victim);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(::waitpid(bystander, &status, WNOHANG), 0) << "a script of another name is not ended";
    ::kill(bystander, SIGKILL);
    ::waitpid(bystander, &status, 0);
}

}  // namespace
}  // namespace qz::platform
