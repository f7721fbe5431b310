// Ending the user's processes of one program by name: what a /proc entry
// says about the program a process runs and whether it is alive (read from
// small fake entries, including one whose file fails to read after it was
// opened, as a process that ends mid-read does), and a real kill.
#include "platform/process_kill.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/posix/proc_entry.h"
#include "support/file_test_support.h"

namespace qz::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ProcEntry : public ::testing::Test {
protected:
    // A fake /proc/<pid>: `exe` a link to `exe` (none when empty); `cmdline`
    // its arguments, each ended by a NUL, or (nullopt) a folder, which opens
    // but fails to read, as the file of a process that ends between the
    // open and the read does (ESRCH).
    fs::path entry(const std::string& name, const std::string& exe, std::optional<std::string> cmdline) {
        const fs::path dir = root_ / name;
        fs::create_directories(dir);
        if (!exe.empty()) fs::create_symlink(exe, dir / "exe");
        if (cmdline) {
            test::writeBytes(dir / "cmdline", *cmdline);
        } else {
            fs::create_directories(dir / "cmdline");
        }
        return dir;
    }

    test::ScratchFolder root_;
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
        {"a script's #! env before it starts the interpreter", "/usr/bin/env",
         "/usr/bin/env\0python3\0/x/quorvane-daemon.exe\0supervise\0"s, true},
        {"env with an option and a variable", "/usr/bin/env", "env\0-i\0A=b\0python3\0-u\0/x/quorvane-daemon.exe\0"s,
         true},
        {"env running another program with the name as its argument", "/usr/bin/env",
         "env\0vim\0quorvane-daemon.exe\0"s, false},
        {"env running an interpreter with another script", "/usr/bin/env",
         "env\0python3\0/x/other.py\0quorvane-daemon.exe\0"s, false},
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
            test::writeBytes(dir / "stat", *c.stat);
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

TEST_F(ProcEntry, TheKillEndsTheScriptOfThatNameAndWaitsForItLeavingOthersAlone) {
    const fs::path target = root_ / "qz-kill-target.sh";
    const fs::path other = root_ / "qz-kill-other.sh";
    test::writeBytes(target, "sleep 30\n");
    test::writeBytes(other, "sleep 30\n");
    test::HelperProcess victim({"/bin/sh", target.string()});
    test::HelperProcess bystander({"/bin/sh", other.string()});
    ASSERT_TRUE(victim.started());
    ASSERT_TRUE(bystander.started());
    const fs::path victimEntry = "/proc/" + std::to_string(victim.pid());
    const fs::path bystanderEntry = "/proc/" + std::to_string(bystander.pid());
    // Until each has exec'd its shell, its /proc entry still names this test.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while ((!runsProgram(victimEntry, "qz-kill-target.sh") || !runsProgram(bystanderEntry, "qz-kill-other.sh")) &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(5ms);
    }

    killByImageName("qz-kill-target.sh");

    // The kill waited until the process died: it is a zombie now, not running.
    EXPECT_FALSE(stillRunning(victimEntry));
    const int status = victim.reap();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(stillRunning(bystanderEntry)) << "a script of another name is not ended";
}

}  // namespace
}  // namespace qz::platform
