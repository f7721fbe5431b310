/*
 * Checks the decision whether an installation counts as set up, and the start-up loop that hides
 * windows on the strength of it. The decision is run over a shared JSON fixture. The loop gets its
 * file reads, hiding and sleeping through replaceable effects, so it runs on the calling thread
 * without waiting, and the fake sleep marks the end of each tick.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "core/setup/boot_hide_watcher.h"
#include "core/setup/setup_evidence.h"

// The cases are shared with the page's tests (gui/tests/fixtures): the host
// must decide each one as its `host` column says.
TEST(SetupEvidence, DecidesTheSharedCasesFromDurableProofOnly) {
    std::ifstream in(QZ_SETUP_EVIDENCE_CASES);
    ASSERT_TRUE(in) << QZ_SETUP_EVIDENCE_CASES;
    const auto fixture = nlohmann::json::parse(in);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(fixture.at("cases").empty());
    for (const auto& c : fixture.at("cases")) {
        std::optional<std::string> configText, statusText;
        if (c.at("config").is_string()) configText = c.at("config").get<std::string>();
        if (c.at("status").is_string()) statusText = c.at("status").get<std::string>();
        // The views borrow from the strings above, which must outlive the call. A null in the
        // fixture stays nullopt, meaning no such file, which differs from an empty text.
        std::optional<std::string_view> config, status;
        if (configText) config = *configText;
        if (statusText) status = *statusText;
        EXPECT_EQ(qz::core::installationIsSetUp(config, status), c.at("host").get<bool>()) << c.at("name");
    }
}

namespace {

struct WatcherRun {
    int ticks = 0;
    int hides = 0;
    int configReads = 0;
};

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
        // Sixty ticks of 60 ms stand for 3.6 seconds of watching, though no time passes here.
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
    // A positive answer is kept, so one read serves all sixty hides.
    EXPECT_EQ(run.configReads, 1);
}

TEST(BootHideWatcher, StopsOnceTheWindowHasBeenShown) {
    std::atomic<bool> shown{false};
    const auto run = runWatcher({{"status.json", R"({"daemonVersion": "1"})"}}, shown, [&](int tick) {
        if (tick == 16) shown = true;  // a tray click about 1 s after start-up
    });
    EXPECT_EQ(run.ticks, 16);
    // Each tick hides before it sleeps. The flag set during the 16th sleep ends the loop before a
    // 17th hide.
    EXPECT_EQ(run.hides, 16);
}

TEST(BootHideWatcher, SetupAppearingLaterIsPickedUp) {
    std::atomic<bool> shown{false};
    // The effects are built by hand because runWatcher takes its files by value, and this test has
    // to add one while the loop runs.
    std::map<std::string, std::string> files;
    WatcherRun run;
    qz::core::BootHideWatcherEffects fx;
    fx.readDataFile = [&](const std::string& name) -> std::optional<std::string> {
        auto it = files.find(name);
        return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    fx.hideAll = [&] { ++run.hides; };
    fx.sleep = [&](std::chrono::milliseconds) {
        if (++run.ticks == 10) files["status.json"] = R"({"daemonVersion": "1.0"})";
    };
    qz::core::runBootHideWatcher(shown, fx);
    // The file appears during the tenth sleep, so ticks 1 to 10 hide nothing and ticks 11 to 60
    // hide once each.
    EXPECT_EQ(run.hides, 50);
}
