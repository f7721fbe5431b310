#include "core/web/request_timeouts.h"

namespace qz::core::http {
namespace {

int onTransferInfo(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
    auto* watch = static_cast<SpeedWatch*>(user);
    const auto bytes = received > 0 ? static_cast<std::uint64_t>(received) : 0;
    return watch->onProgress(bytes, SpeedWatch::Clock::now()) ? 0 : 1;
}

}  // namespace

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
    const auto wanted = limits_.lowSpeedBytesPerSecond * static_cast<std::uint64_t>(limits_.lowSpeedTime.count()) / 1000;
    if (received - windowBytes_ >= wanted) {
        windowStart_ = now;
        windowBytes_ = received;
        return true;
    }
    if (now - *windowStart_ >= limits_.lowSpeedTime) stalled_ = true;
    return !stalled_;
}

CURLcode applyTimeouts(CURL* h, const RequestTimeouts& limits, SpeedWatch& watch) {
    const CURLcode setup[] = {
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count())),
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.answer.count())),
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onTransferInfo),
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &watch),
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L),
    };
    for (CURLcode rc : setup) {
        if (rc != CURLE_OK) return rc;
    }
    return CURLE_OK;
}

std::optional<std::string> timeoutText(CURL* h, CURLcode rc, const RequestTimeouts& limits, const SpeedWatch& watch) {
    if (rc == CURLE_ABORTED_BY_CALLBACK && watch.stalled()) {
        return "less than " + std::to_string(limits.lowSpeedBytesPerSecond) + " bytes a second for " +
               durationText(limits.lowSpeedTime);
    }
    if (rc != CURLE_OPERATION_TIMEDOUT) return std::nullopt;
    // Every request is https: the connection stands once TLS is through.
    curl_off_t secured = 0;
    curl_easy_getinfo(h, CURLINFO_APPCONNECT_TIME_T, &secured);
    if (secured == 0) return "no connection to the update server within " + durationText(limits.connect);
    return "no complete answer from the update server within " + durationText(limits.answer);
}

}  // namespace qz::core::http
