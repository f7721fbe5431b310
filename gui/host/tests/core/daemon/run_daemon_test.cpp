#include <gtest/gtest.h>

#include "core/commands/command_handlers.h"
#include "core/commands/dispatcher.h"
#include "core/daemon/child_output.h"
#include "core/daemon/run_daemon.h"
#include "support/daemon_sim_fixture.h"
#include "support/peak_memory.h"

namespace {

using nlohmann::json;
using qz::core::CommandResult;
using qz::core::runDaemon;
using qz::test::DaemonSimTest;

class RunDaemon : public DaemonSimTest {};

// The first JSON object of a line in the output.
json firstObjectLine(const std::string& out) {
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        const std::string line = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.front() == '{') return json::parse(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return nullptr;
}

TEST_F(RunDaemon, ResolvesWithTheWholeUntrimmedOutputOfASubcommand) {
    const CommandResult r = runDaemon(services_, {"retirement-status"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, "{\"state\":\"unpaired\",\"profiles\":{}}\n");
}

TEST_F(RunDaemon, PassesEveryArgumentUnchanged) {
    const std::string odd = "C:\\Program Files\\W \"o\" W\\  spaced\t\xC3\xA9\\";
    const CommandResult r = runDaemon(services_, {"init-saved-variables", "--path", odd});
    ASSERT_TRUE(r.ok) << r.error;  // ok false with exit 1, but it printed output
    EXPECT_EQ(firstObjectLine(r.value.get<std::string>()).value("error", ""),
              "not a Quorvane SavedVariables path: " + odd);
}

TEST_F(RunDaemon, ExitCodeAndOutputDecideBetweenResultAndStandardError) {
    struct Case {
        const char* name;
        json script;
        bool ok;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"exit 1 after a JSON object resolves with it",
         {{"stdout", {"{\"ok\":false}\n"}}, {"stderr", {"noise\n"}}, {"exitCode", 1}},
         true,
         "{\"ok\":false}\n"},
        {"exit 1 without output rejects with standard error, newline included",
         {{"stderr", {"error: it broke\n"}}, {"exitCode", 1}},
         false,
         "error: it broke\n"},
        {"exit 1 without any output rejects with empty text", {{"exitCode", 1}}, false, ""},
        {"exit 0 without output resolves with empty text", {{"stderr", {"warn\n"}}, {"exitCode", 0}}, true, ""},
        {"invalid UTF-8 becomes U+FFFD in the result",
         {{"stdout", {"a", {{"hex", "ff"}}, "b\n"}}, {"exitCode", 0}},
         true,
         "a\xEF\xBF\xBD"
         "b\n"},
        {"invalid UTF-8 becomes U+FFFD in the rejection",
         {{"stderr", {"bad ", {{"hex", "c3"}}}}, {"exitCode", 2}},
         false,
         "bad \xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        scenario({{"scripted", {{"status", c.script}}}});
        const CommandResult r = runDaemon(services_, {"status"});
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.ok ? r.value.get<std::string>() : r.error, c.text) << c.name;
    }
}

TEST_F(RunDaemon, FaultsOfTheSimulatedDaemonReachThePageAsTheyAre) {
    scenario({{"faults", {{"detect-wow", "fail"}, {"list-modules", "garbage"}, {"status", "non-utf8"}}},
              {"failMessage", "disk on fire"}});
    const CommandResult failed = runDaemon(services_, {"detect-wow"});
    ASSERT_FALSE(failed.ok);
    EXPECT_EQ(failed.error, "error: disk on fire\n");

    const CommandResult garbage = runDaemon(services_, {"list-modules"});
    ASSERT_TRUE(garbage.ok);
    EXPECT_NE(garbage.value.get<std::string>().find("}{ ]["), std::string::npos);

    const CommandResult legacy = runDaemon(services_, {"status"});
    ASSERT_TRUE(legacy.ok);
    EXPECT_EQ(legacy.value.get<std::string>().rfind("[info] reading account \xEF\xBF\xBD", 0), 0u);
}

TEST_F(RunDaemon, DrainsBothPipesTogether) {
    // The daemon fills its standard error far past a pipe's buffer before it
    // writes a byte of output: reading one pipe after the other would hang.
    const std::string big(1 << 20, 'e');
    scenario({{"scripted", {{"status", {{"stderr", {big}}, {"stdout", {big, "end\n"}}, {"exitCode", 0}}}}}});
    const CommandResult r = runDaemon(services_, {"status"});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value.get<std::string>().size(), big.size() + 4);
}

TEST_F(RunDaemon, OutputPastTheLimitIsRefusedWithoutBeingHeld) {
    // 256 MiB of log text before the answer: reading stops at the limit and
    // the pipe is closed (the daemon's next write fails), so memory grows by
    // about the limit, not by the output.
    using qz::core::kMaxRunOutputBytes;
    using qz::test::kMiB;
    scenario({{"faults", {{"retirement-status", "flood"}}}, {"floodBytes", 256 * kMiB}});
    const qz::test::PeakMemory peak;
    ASSERT_TRUE(peak.started());
    const CommandResult r = runDaemon(services_, {"retirement-status"});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "daemon output is larger than 16777216 bytes");
    if (qz::test::PeakMemory::measuresTheProgram()) {
        EXPECT_LT(peak.growth(), 2 * kMaxRunOutputBytes) << "peak grew by " << peak.growth() / kMiB << " MiB";
    }

    // Up to the limit, the whole output is the answer.
    const std::string answer = "{\"state\":\"unpaired\",\"profiles\":{}}\n";
    scenario({{"faults", {{"retirement-status", "flood"}}}, {"floodBytes", kMaxRunOutputBytes - answer.size()}});
    const CommandResult full = runDaemon(services_, {"retirement-status"});
    ASSERT_TRUE(full.ok) << full.error;
    const std::string& text = full.value.get_ref<const std::string&>();
    EXPECT_EQ(text.size(), kMaxRunOutputBytes);
    EXPECT_EQ(text.substr(text.size() - answer.size()), answer);

    // A standard error past the limit, where it would be the answer.
    scenario({{"scripted",
               {{"retirement-status", {{"stderr", {std::string(kMaxRunOutputBytes + 1, 'e')}}, {"exitCode", 1}}}}}});
    EXPECT_EQ(runDaemon(services_, {"retirement-status"}).error, "daemon error output is larger than 16777216 bytes");
}

TEST_F(RunDaemon, OutputHeldOpenPastTheExitIsCutOffAfterTheGrace) {
    // The daemon exits at once but leaves a helper holding its output open
    // for a minute: the run answers with what was printed, shortly after the
    // exit, instead of waiting for the helper.
    scenario({{"faults", {{"retirement-status", "leak-output"}}}, {"leakSeconds", 30}});
    const auto started = std::chrono::steady_clock::now();
    const CommandResult r = runDaemon(services_, {"retirement-status"});
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, "{\"state\":\"unpaired\",\"profiles\":{}}\n");
    EXPECT_LT(took, std::chrono::seconds(20));
    EXPECT_GE(took, qz::core::kOutputAfterExit);
}

TEST_F(RunDaemon, AHelperThatKeepsWritingPastTheExitIsCutOffToo) {
    // The helper writes a line every 50 ms for half a minute, so no read
    // ever waits long enough to time out. The run still answers while the
    // helper is at it, and closes its ends of the pipes: the helper's next
    // write fails, which ends it (a run that waited for it would find it at
    // the end of its time instead).
    scenario({{"faults", {{"retirement-status", "leak-output"}}}, {"leakSeconds", 30}, {"leakWriteMs", 50}});
    const CommandResult r = runDaemon(services_, {"retirement-status"});
    const auto helpers = leakedHelpers();
    ASSERT_EQ(helpers.size(), 1u);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(firstObjectLine(r.value.get<std::string>()), json::parse("{\"state\":\"unpaired\",\"profiles\":{}}"));
    EXPECT_NE(r.value.get<std::string>().find("[debug] helper still running\n"), std::string::npos);
    ASSERT_TRUE(qz::test::eventually([&] { return !leakedHelperEnd(helpers[0]).empty(); }))
        << "the helper's output is still open";
    EXPECT_EQ(leakedHelperEnd(helpers[0]), "cut off") << "the run waited for the helper to end";
}

TEST_F(RunDaemon, OutputThatKeepsComingAfterAQuietSpellIsAllRead) {
    // A child still running may be quiet for longer than the grace: only an
    // exited child's output is cut off.
    scenario({{"scripted", {{"status", {{"stdout", {"first\n", "second\n"}}, {"pauseMs", 2600}}}}}});
    const CommandResult r = runDaemon(services_, {"status"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, "first\nsecond\n");
}

TEST_F(RunDaemon, NoArgumentsStartsTheDaemonBare) {
    const CommandResult r = runDaemon(services_, {});
    ASSERT_FALSE(r.ok);  // the daemon prints its usage to standard error and exits 2
    EXPECT_EQ(r.error.rfind("Usage: quorvane-daemon.exe", 0), 0u);
}

TEST_F(RunDaemon, LaunchFailuresHaveTheirOwnTexts) {
    // An argument with a NUL inside would reach the daemon cut short.
    EXPECT_EQ(runDaemon(services_, {"init-saved-variables", "--path", std::string("C:\\a\0b", 6)}).error,
              "failed to launch daemon: nul byte found in provided data");

    std::filesystem::remove(daemon_);
    EXPECT_EQ(runDaemon(services_, {"status"}).error, "failed to launch daemon: program not found");

    qz::test::writeBytes(daemon_, "#!/bin/sh\necho never\n");
    std::filesystem::permissions(daemon_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Not even root may execute a file without any execute bit.
    EXPECT_EQ(runDaemon(services_, {"status"}).error, "failed to launch daemon: Permission denied (os error 13)");

    services_.resourceFolder = [] { return qz::core::Outcome<std::filesystem::path>::failure("no bundle here"); };
    EXPECT_EQ(runDaemon(services_, {"status"}).error, "cannot resolve daemon resource: no bundle here");
}

TEST_F(RunDaemon, IsRegisteredAsTheRunDaemonCommand) {
    qz::core::Dispatcher d;
    qz::core::registerCoreCommands(d, services_);
    std::optional<CommandResult> answer;
    ASSERT_TRUE(d.dispatch("run_daemon", {{"args", {"retirement-status"}}}, [&](CommandResult r) { answer = r; }));
    ASSERT_TRUE(answer && answer->ok);
    EXPECT_EQ(answer->value, "{\"state\":\"unpaired\",\"profiles\":{}}\n");
}

}  // namespace
