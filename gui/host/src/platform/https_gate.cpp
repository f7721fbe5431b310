#include "platform/https_gate.h"

namespace qz::platform {

HttpsGate::Pass HttpsGate::enter() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closing()) return Pass();
    ++inside_;
    return Pass(this);
}

bool HttpsGate::close(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(mutex_);
    closing_.store(true, std::memory_order_release);
    return left_.wait_for(lock, bound, [this] { return inside_ == 0; });
}

void HttpsGate::leave() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (--inside_ == 0) left_.notify_all();
}

HttpsGate& httpsGate() {
    // Never destroyed: a detached request may still leave it during the
    // process's exit, after static destructors have begun.
    static auto* gate = new HttpsGate();
    return *gate;
}

}  // namespace qz::platform
