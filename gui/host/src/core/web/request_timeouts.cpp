#include "core/web/request_timeouts.h"

namespace qz::core::http {

RequestTimeouts manifestTimeouts() {
    RequestTimeouts t;
    t.connect = std::chrono::seconds(15);
    t.answer = std::chrono::seconds(30);
    return t;
}

RequestTimeouts downloadTimeouts() {
    RequestTimeouts t;
    t.connect = std::chrono::seconds(15);
    t.lowSpeedBytesPerSecond = 1024;
    t.lowSpeedTime = std::chrono::seconds(30);
    return t;
}

std::string durationText(std::chrono::milliseconds time) {
    const auto ms = time.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

bool SpeedWatch::onProgress(std::uint64_t received, Clock::time_point now) {
    if (stalled_) return false;
    if (limits_.lowSpeedBytesPerSecond == 0 || limits_.lowSpeedTime.count() <= 0) return true;
    if (!windowStart_ || received < windowBytes_) {
        windowStart_ = now;
        windowBytes_ = received;
        return true;
    }
    const auto wanted = limits_.lowSpeedBytesPerSecond * static_cast<std::uint64_t>(limits_.lowSpeedTime.count()) /
                        1000;
    if (received - windowBytes_ >= wanted) {
        windowStart_ = now;
        windowBytes_ = received;
        return true;
    }
    if (now - *windowStart_ >= limits_.lowSpeedTime) stalled_ = true;
    return !stalled_;
}

std::optional<std::string> timeoutText(platform::HttpsEnd end, const RequestTimeouts& limits, const SpeedWatch& watch) {
    using platform::HttpsEnd;
    if ((end == HttpsEnd::Stopped && watch.stalled()) || end == HttpsEnd::QuietTimedOut) {
        return "less than " + std::to_string(limits.lowSpeedBytesPerSecond) + " bytes a second for " +
               durationText(limits.lowSpeedTime);
    }
    if (end == HttpsEnd::ConnectTimedOut)
        return "no connection to the update server within " + durationText(limits.connect);
    if (end == HttpsEnd::AnswerTimedOut) {
        return "no complete answer from the update server within " + durationText(limits.answer);
    }
    return std::nullopt;
}

}  // namespace qz::core::http
