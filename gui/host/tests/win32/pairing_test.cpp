// run_pair on Windows: the pairing stream from a real child's pipe, trimmed
// lines in order, pair://done once and last; the profile argument rule.

#include <gtest/gtest.h>

#include "core/daemon/pairing.h"
#include "support/windows_test_support.h"

namespace {

using namespace qz::wintest;

class PairingWin : public StandinTest {};

TEST_F(PairingWin, LinesAreTrimmedAndDoneComesOnceAfterThem) {
    struct Case {
        std::optional<std::string> profile;
        std::vector<std::string> childArgs;
    };
    // The profile argument is left out for an absent profile, for an empty one and for exactly
    // "anniversary". The comparison minds case, so "Anniversary" is passed on to the child as
    // given.
    const std::vector<Case> cases = {
        {std::nullopt, {"pair"}},
        {"anniversary", {"pair"}},
        {"", {"pair"}},
        {"classic_era", {"pair", "--profile", "classic_era"}},
        {"Anniversary", {"pair", "--profile", "Anniversary"}},
    };
    for (const auto& c : cases) {
        EventRecorder recorder;
        // Each case records into its own recorder, so the count of three below cannot include
        // events of the case before.
        services_.emitEvent = [&](const std::string& n, const nlohmann::json& p) { recorder.emit(n, p); };
        const auto started = qz::core::runPair(services_, c.profile);
        ASSERT_TRUE(started.ok) << started.error;
        EXPECT_TRUE(started.value.is_null());
        const auto events = recorder.waitForDone();
        // Three arguments mean the profile was passed, so "classic_era" is expected back; with
        // {"pair"} alone the child reports "anniversary".
        const std::string profile = c.childArgs.size() == 3 ? c.childArgs[2] : "anniversary";
        ASSERT_EQ(events.size(), 3u) << c.profile.value_or("(absent)");
        EXPECT_EQ(events[0].name, "pair://line");
        // The payload is the line as a JSON string, not a parsed object, so key order and any
        // untrimmed space or line end would fail this comparison.
        EXPECT_EQ(events[0].payload,
                  "{\"event\":\"pairing_started\",\"code\":\"QZ-7F3K\",\"profile\":\"" + profile + "\"}");
        EXPECT_EQ(events[1].name, "pair://line");
        // The child's second line repeats the arguments it received, which shows what was really
        // on its command line.
        EXPECT_EQ(nlohmann::json::parse(events[1].payload.get<std::string>()).at("args"), nlohmann::json(c.childArgs));
        EXPECT_EQ(events[2].name, "pair://done");
        EXPECT_TRUE(events[2].payload.is_null());
    }
}

TEST_F(PairingWin, AWriterLeftBehindDoesNotHoldDone) {
    EnvOverride mode(L"QZ_STANDIN_PAIR", L"leave-writer 50");
    ASSERT_TRUE(qz::core::runPair(services_, std::nullopt).ok);
    const auto events = events_.waitForDone();
    ASSERT_FALSE(events.empty());
    ASSERT_EQ(events.back().name, "pair://done");
    ASSERT_EQ(events.front().name, "pair://line");
    const std::string first = events.front().payload.get<std::string>();
    ASSERT_EQ(first.rfind("writer pid=", 0), 0u) << first;
    // The prefix "writer pid=" is 11 characters long, so "writer pid=412" gives 412.
    const std::uint64_t writer = std::stoull(first.substr(11));
    track(writer);
    // Its next write after that fails, which ends it; had done waited for
    // it, it would have run out of time instead.
    const fs::path end = appdata_ / ("writer-" + std::to_string(writer) + ".end");
    ASSERT_TRUE(qz::test::eventually([&] { return fs::exists(end); })) << "the writer's output is still open";
    EXPECT_EQ(readBytes(end), "cut off") << "done waited for the writer to end";
}

TEST_F(PairingWin, ALineThatNeverEndsStopsAtTheLineLimit) {
    EnvOverride mode(L"QZ_STANDIN_PAIR", L"endless-line 67108864");
    ASSERT_TRUE(qz::core::runPair(services_, std::nullopt).ok);
    const auto events = events_.waitForDone();
    // The overlong line is dropped whole, not emitted cut short, and done still comes.
    ASSERT_EQ(events.size(), 1u) << "a line past the limit was emitted";
    EXPECT_EQ(events[0].name, "pair://done");
}

TEST_F(PairingWin, AMissingDaemonFailsTheStart) {
    fs::remove(daemon_);
    // With the daemon's file gone, the failure comes back in the result of the call itself, so no
    // event is waited for.
    const auto started = qz::core::runPair(services_, std::nullopt);
    ASSERT_FALSE(started.ok);
    EXPECT_EQ(started.error, "failed to launch daemon: program not found");
}

}  // namespace
