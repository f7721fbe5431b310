// The low-speed watch of downloads, fed a made-up clock.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "core/web/request_timeouts.h"

namespace {

using qz::core::http::RequestTimeouts;
using qz::core::http::SpeedWatch;
using namespace std::chrono_literals;

// Feeds the watch one tick every 100 ms for `seconds`, `bytesAt(ms)` being
// the bytes received so far; answers the time (ms) it asked to abort, if it did.
std::optional<long> abortTime(const RequestTimeouts& limits, long seconds,
                              const std::function<std::uint64_t(long)>& bytesAt) {
    SpeedWatch watch(limits);
    const SpeedWatch::Clock::time_point start{};
    for (long ms = 0; ms <= seconds * 1000; ms += 100) {
        if (!watch.onProgress(bytesAt(ms), start + std::chrono::milliseconds(ms))) {
            EXPECT_TRUE(watch.stalled());
            return ms;
        }
    }
    EXPECT_FALSE(watch.stalled());
    return std::nullopt;
}

TEST(SpeedWatch, AbortsOnlyAWindowSpentBelowTheRate) {
    RequestTimeouts limits;  // 100 bytes a second over 10 s: 1000 bytes a window
    limits.lowSpeedBytesPerSecond = 100;
    limits.lowSpeedTime = 10s;
    const struct {
        const char* what;
        std::function<std::uint64_t(long)> bytesAt;
        std::optional<long> abortsAt;
    } cases[] = {
        {"steady at twice the rate", [](long ms) { return ms / 5; }, std::nullopt},
        {"64 KiB at once, then nothing", [](long) { return 65536; }, 10000},
        {"half the rate throughout", [](long ms) { return ms / 20; }, 10000},
        {"nothing for 9.9 s, then a burst", [](long ms) { return ms < 9900 ? 0 : 5000; }, 19900},
        {"a burst every 9 s", [](long ms) { return (ms / 9000) * 1000; }, std::nullopt},
        {"a burst every 11 s", [](long ms) { return (ms / 11000) * 1000; }, 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(abortTime(limits, 60, c.bytesAt), c.abortsAt);
    }
}

TEST(SpeedWatch, WithoutARateNothingIsTooSlow) {
    RequestTimeouts limits;
    limits.lowSpeedBytesPerSecond = 0;
    limits.lowSpeedTime = 1s;
    EXPECT_EQ(abortTime(limits, 60, [](long) { return 0; }), std::nullopt);
}

}  // namespace
