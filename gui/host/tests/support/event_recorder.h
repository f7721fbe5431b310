#pragma once
// The host's events as a test receives them through HostServices::emitEvent
// (pairing lines and the end of a pairing), recorded from any thread. Shared
// by the POSIX and Win32 suites.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qz::test {

struct RecordedEvent {
    std::string name;
    nlohmann::json payload;
};

class EventRecorder {
public:
    void emit(const std::string& name, const nlohmann::json& payload) {
        std::lock_guard lock(mutex_);
        events_.push_back({name, payload});
        changed_.notify_all();
    }
    // Waits (at most 30 s) for a pair://done and answers every event so far.
    std::vector<RecordedEvent> waitForDone() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(30), [&] {
            for (const auto& e : events_) {
                if (e.name == "pair://done") return true;
            }
            return false;
        });
        return events_;
    }
    std::vector<RecordedEvent> snapshot() {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<RecordedEvent> events_;
};

}  // namespace qz::test
