// run_daemon on Windows: both output streams captured, concurrently, with the
// page's rules for output, errors and exit codes.

#include <gtest/gtest.h>

#include "core/daemon/run_daemon.h"
#include "support/windows_test_support.h"

namespace {

using namespace qz::wintest;

class RunDaemonWin : public StandinTest {};

TEST_F(RunDaemonWin, OutputErrorAndExitCodeFollowTheRules) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string answer;
    };
    const std::vector<Case> cases = {
        // Output wins over a failing exit code, untrimmed.
        {{"print", "{\"retired\":false}\r\n", "warning\n", "1"}, true, "{\"retired\":false}\r\n"},
        // No output and a failing exit: the error text, its newline kept.
        {{"print", "", "no such profile\n", "1"}, false, "no such profile\n"},
        // No output and success: empty text, the error stream ignored.
        {{"print", "", "chatter", "0"}, true, ""},
        // An unknown subcommand: the daemon's own complaint.
        {{"nonsense"}, false, "unknown subcommand: nonsense\n"},
        // Bytes that are not UTF-8 become U+FFFD.
        {{"bytes", "61ff62"},
         true,
         "a\xEF\xBF\xBD"
         "b"},
    };
    for (const auto& c : cases) {
        const auto result = qz::core::runDaemon(services_, c.args);
        EXPECT_EQ(result.ok, c.ok) << c.args[0];
        EXPECT_EQ(result.ok ? result.value.get<std::string>() : result.error, c.answer) << c.args[0];
    }
}

TEST_F(RunDaemonWin, BothStreamsAreDrainedAtOnce) {
    // 4 MiB on the error stream before a word on the output: a reader that
    // took the output first would wait forever on a full error pipe.
    const auto result = qz::core::runDaemon(services_, {"flood", "4194304"});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.value, "end");
}

TEST_F(RunDaemonWin, OutputPastTheLimitIsRefused) {
    // The host closes its end at the limit: the daemon's next write fails.
    const auto result = qz::core::runDaemon(services_, {"flood-out", std::to_string(64 << 20)});
    ASSERT_FALSE(result.ok);
    EXPECT_EQ(result.error, qz::core::kRunOutputTooLarge);
}

TEST_F(RunDaemonWin, AWriterLeftBehindDoesNotHoldTheRun) {
    // The writer inherits the output and writes every 50 ms for 30 s: the
    // run answers while it writes, and its next write after that fails.
    const auto result = qz::core::runDaemon(services_, {"leave-writer", "50"});
    ASSERT_TRUE(result.ok) << result.error;
    const std::string out = result.value.get<std::string>();
    const size_t at = out.find("writer pid=");
    ASSERT_NE(at, std::string::npos) << out;
    const std::uint64_t writer = std::stoull(out.substr(at + 11));
    track(writer);
    EXPECT_NE(out.find("{\"event\":\"paired\"}"), std::string::npos);
    // Its next write after that fails, which ends it; had the run waited for
    // it, it would have run out of time instead.
    const fs::path end = appdata_ / ("writer-" + std::to_string(writer) + ".end");
    ASSERT_TRUE(qz::test::eventually([&] { return fs::exists(end); })) << "the writer's output is still open";
    EXPECT_EQ(readBytes(end), "cut off") << "the run waited for the writer to end";
}

TEST_F(RunDaemonWin, AMissingDaemonIsProgramNotFound) {
    fs::remove(daemon_);
    const auto result = qz::core::runDaemon(services_, {"retirement-status"});
    ASSERT_FALSE(result.ok);
    EXPECT_EQ(result.error, "failed to launch daemon: program not found");
}

}  // namespace
