/*
 * Tests the start-up rule that a set-up installation keeps its windows hidden until one is shown.
 * The first test feeds config and status texts to the decision function. The others run the
 * watcher loop with its file reads, hiding and sleeping replaced by lambdas, so 60 ticks pass
 * without real waiting and a tick is one call of sleep. Test and loop share the atomic shown flag,
 * which a test can set from inside a sleep.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/boot_hide_watcher.h"
#include "core/setup_evidence.h"

struct EvidenceCase {
    const char* name;
    std::optional<std::string> config;
    std::optional<std::string> status;
    bool setUp;
};

// Proof is a JSON boolean true under paired, at the top or in an entry of the profiles object, or
// a non-empty daemonVersion string. One proof is enough: with garbage in the config, the status
// text still decides.
TEST(SetupEvidence, DecidesFromDurableProofOnly) {
    const EvidenceCase cases[] = {
        {"fresh install: no files", std::nullopt, std::nullopt, false},
        {"config paired true", R"({"paired": true})", std::nullopt, true},
        {"config paired false", R"({"paired": false})", std::nullopt, false},
        {"config paired as string", R"({"paired": "true"})", std::nullopt, false},
        {"config paired as number", R"({"paired": 1})", std::nullopt, false},
        {"profile entry paired", R"({"paired": false, "profiles": {"anniversary": {"paired": true}}})", std::nullopt, true},
        {"only classic era paired", R"({"profiles": {"classic_era": {"paired": true}}})", std::nullopt, true},
        {"profile entry paired as string", R"({"profiles": {"anniversary": {"paired": "true"}}})", std::nullopt, false},
        {"profiles empty", R"({"profiles": {}})", std::nullopt, false},
        {"profiles a list", R"({"profiles": [{"paired": true}]})", std::nullopt, false},
        {"profile entry not an object", R"({"profiles": {"anniversary": true}})", std::nullopt, false},
        {"config not an object", R"([true])", std::nullopt, false},
        {"config not JSON", R"({"paired": tru)", std::nullopt, false},
        {"status daemonVersion", std::nullopt, R"({"daemonVersion": "1.4.0"})", true},
        {"status daemonVersion empty", std::nullopt, R"({"daemonVersion": ""})", false},
        {"status daemonVersion number", std::nullopt, R"({"daemonVersion": 1})", false},
        {"string paired and empty version", R"({"paired": "true"})", R"({"daemonVersion": ""})", false},
        {"unreadable config, status proves it", "{garbage", R"({"daemonVersion": "2"})", true},
        {"half-written status", std::nullopt, R"({"daemonVersion": "1.)", false},
    };
    for (const auto& c : cases) {
        std::optional<std::string_view> config, status;
        // An absent file stays nullopt, which is different from an empty text. The views point
        // into c, which outlives the call.
        if (c.config) config = *c.config;
        if (c.status) status = *c.status;
        EXPECT_EQ(qz::core::installationIsSetUp(config, status), c.setUp) << c.name;
    }
}

namespace {

struct WatcherRun {
    int ticks = 0;
    int hides = 0;
    int configReads = 0;
};

// files is a copy that stays fixed for the whole run. onTick gets the tick number, counted from 1,
// while the loop is inside its sleep.
WatcherRun runWatcher(std::map<std::string, std::string> files, std::atomic<bool>& shown,
                      std::function<void(int tick)> onTick = nullptr) {
    WatcherRun run;
    qz::core::BootHideWatcherEffects fx;
    fx.readDataFile = [&](const std::string& name) -> std::optional<std::string> {
        if (name == "config.json") ++run.configReads;
        auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        return it->second;
    };
    fx.hideAll = [&] { ++run.hides; };
    fx.sleep = [&](std::chrono::milliseconds d) {
        EXPECT_EQ(d.count(), 60);
        ++run.ticks;
        if (onTick) onTick(run.ticks);
    };
    qz::core::runBootHideWatcher(shown, fx);
    return run;
}

}  // namespace

TEST(BootHideWatcher, FreshInstallHidesNothingForSixtyTicks) {
    std::atomic<bool> shown{false};
    const auto run = runWatcher({}, shown);
    EXPECT_EQ(run.ticks, 60);
    EXPECT_EQ(run.hides, 0);
    EXPECT_EQ(run.configReads, 60);  // keeps looking: a failure counts for one tick only
}

TEST(BootHideWatcher, SetUpInstallHidesEveryTickAndStopsReading) {
    std::atomic<bool> shown{false};
    const auto run = runWatcher({{"config.json", R"({"paired": true})"}}, shown);
    EXPECT_EQ(run.ticks, 60);
    EXPECT_EQ(run.hides, 60);
    // Once proved, set-up is remembered, so the first read is the only one.
    EXPECT_EQ(run.configReads, 1);
}

TEST(BootHideWatcher, StopsOnceTheWindowHasBeenShown) {
    std::atomic<bool> shown{false};
    const auto run = runWatcher({{"status.json", R"({"daemonVersion": "1"})"}}, shown, [&](int tick) {
        if (tick == 16) shown = true;  // a tray click about 1 s after start-up
    });
    // The sixteenth hide comes before the sleep that sets the flag (16 x 60 ms = 960 ms), and the
    // loop checks the flag before a seventeenth.
    EXPECT_EQ(run.ticks, 16);
    EXPECT_EQ(run.hides, 16);
}

TEST(BootHideWatcher, SetupAppearingLaterIsPickedUp) {
    std::atomic<bool> shown{false};
    std::map<std::string, std::string> files;
    WatcherRun run;
    qz::core::BootHideWatcherEffects fx;
    fx.readDataFile = [&](const std::string& name) -> std::optional<std::string> {
        auto it = files.find(name);
        return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    fx.hideAll = [&] { ++run.hides; };
    fx.sleep = [&](std::chrono::milliseconds) {
        // The proof appears during sleep 10, so rounds 1 to 10 hide nothing and rounds 11 to 60
        // do: 60 - 10 = 50.
        if (++run.ticks == 10) files["status.json"] = R"({"daemonVersion": "1.0"})";
    };
    qz::core::runBootHideWatcher(shown, fx);
    EXPECT_EQ(run.hides, 50);
}
