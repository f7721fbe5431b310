#pragma once
// How long a request of the host to the update server may take, and the
// watch that enforces it. Without limits a server that accepts and never
// answers, or trickles a byte now and then, would hold a check or a download
// (and the one-update-at-a-time turn) for as long as it likes.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/https_get.h"

namespace qz::core::http {

struct RequestTimeouts {
    // Name resolution, TCP and TLS together.
    std::chrono::milliseconds connect{15000};
    // The whole request from start to the last byte; zero for none.
    std::chrono::milliseconds answer{0};
    // Aborted when fewer than `lowSpeedBytesPerSecond` a second arrive,
    // averaged over `lowSpeedTime`; zero bytes for no such limit.
    std::uint64_t lowSpeedBytesPerSecond = 0;
    std::chrono::milliseconds lowSpeedTime{30000};
};

// A manifest (and so an update check): connected within 15 s, answered in full within 30 s.
RequestTimeouts manifestTimeouts();
// An installer download: connected within 15 s, then never below 1 KiB/s for 30 s.
RequestTimeouts downloadTimeouts();

// "15 s", or "250 ms" for a time that is no whole second.
std::string durationText(std::chrono::milliseconds time);

// The low-speed watch, fed the bytes received so far and the time; pure.
class SpeedWatch {
public:
    using Clock = std::chrono::steady_clock;
    explicit SpeedWatch(const RequestTimeouts& limits) : limits_(limits) {}

    // False once the transfer must be aborted: the window passed without
    // the bytes it asks for. Each window starts when the last one was met.
    bool onProgress(std::uint64_t received, Clock::time_point now);
    bool stalled() const { return stalled_; }

private:
    RequestTimeouts limits_;
    std::optional<Clock::time_point> windowStart_;
    std::uint64_t windowBytes_ = 0;
    bool stalled_ = false;
};

// Which limit ended a request that ended with `end`, as a text, or nullopt
// when none did: "no connection to the update server within {t}", "no
// complete answer from the update server within {t}", "less than {n} bytes a
// second for {t}" (the watch saw it, or nothing came at all for that long).
std::optional<std::string> timeoutText(platform::HttpsEnd end, const RequestTimeouts& limits, const SpeedWatch& watch);

}  // namespace qz::core::http
