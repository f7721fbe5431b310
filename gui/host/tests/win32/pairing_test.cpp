// run_pair on Windows: the pairing stream from a real child's pipe, trimmed
// lines in order, pair://done once and last; the profile argument rule.

#include <gtest/gtest.h>

#include "core/daemon/pairing.h"
#include "support/windows_test_support.h"

namespace {

using namespace qz::wintest;

// Each test calls runPair with the fixture's services_ and looks in two places: the returned
// result, which reports whether the start worked, and the events passed to services_.emitEvent,
// which carry the child's lines.
class PairingWin : public StandinTest {};

TEST_F(PairingWin, LinesAreTrimmedAndDoneComesOnceAfterThem) {
    struct Case {
        std::optional<std::string> profile;
        std::vector<std::string> childArgs;
    };
    // Absent, empty and exactly "anniversary" add no argument; "Anniversary" is passed on, so the
    // match is case-sensitive.
    const std::vector<Case> cases = {
        {std::nullopt, {"pair"}},
        {"anniversary", {"pair"}},
        {"", {"pair"}},
        {"classic_era", {"pair", "--profile", "classic_era"}},
        {"Anniversary", {"pair", "--profile", "Anniversary"}},
    };
    for (const auto& c : cases) {
        EventRecorder recorder;
        // Holds this pass's recorder by reference, so it must be replaced before each start.
        services_.emitEvent = [&](const std::string& n, const nlohmann::json& p) { recorder.emit(n, p); };
        const auto started = qz::core::runPair(services_, c.profile);
        ASSERT_TRUE(started.ok) << started.error;
        EXPECT_TRUE(started.value.is_null());
        const auto events = recorder.waitForDone();
        // Three arguments mean a name was passed, so childArgs[2] is expected back; with "pair"
        // alone the child reports "anniversary".
        const std::string profile = c.childArgs.size() == 3 ? c.childArgs[2] : "anniversary";
        // Stops here on a wrong count, because the checks below index events[0] to events[2].
        ASSERT_EQ(events.size(), 3u) << c.profile.value_or("(absent)");
        EXPECT_EQ(events[0].name, "pair://line");
        EXPECT_EQ(events[0].payload,
                  "{\"event\":\"pairing_started\",\"code\":\"QZ-7F3K\",\"profile\":\"" + profile + "\"}");
        EXPECT_EQ(events[1].name, "pair://line");
        EXPECT_EQ(nlohmann::json::parse(events[1].payload.get<std::string>()).at("args"),
                  nlohmann::json(c.childArgs));
        EXPECT_EQ(events[2].name, "pair://done");
        EXPECT_TRUE(events[2].payload.is_null());
    }
}

TEST_F(PairingWin, AMissingDaemonFailsTheStart) {
    // Removed before the start, so the failure arrives in the result itself.
    fs::remove(daemon_);
    const auto started = qz::core::runPair(services_, std::nullopt);
    ASSERT_FALSE(started.ok);
    EXPECT_EQ(started.error, "failed to launch daemon: program not found");
}

}  // namespace
