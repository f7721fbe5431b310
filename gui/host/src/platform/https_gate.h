#pragma once
// The HTTPS requests in flight, counted so the program can end them before
// it exits. A process that leaves while another thread is still inside the
// HTTP stack can crash in the stack's own exit clean-up (libcurl's TLS
// libraries free their global state under the running transfer), and update
// checks and downloads run on detached threads. So the shell closes the gate
// once its event loop has ended: requests in flight stop at their next tick
// (HttpsEnd::Closing), new ones are refused, and the exit waits, bounded, for
// the running ones to leave the stack.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace qz::platform {

class HttpsGate {
public:
    // Held by a request for as long as it is inside the HTTP stack (its
    // handles released included); empty when the gate was already closed.
    class Pass {
    public:
        Pass() = default;
        explicit Pass(HttpsGate* gate) : gate_(gate) {}
        Pass(Pass&& other) noexcept : gate_(std::exchange(other.gate_, nullptr)) {}
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        Pass& operator=(Pass&&) = delete;
        ~Pass() {
            if (gate_) gate_->leave();
        }
        explicit operator bool() const { return gate_ != nullptr; }

    private:
        HttpsGate* gate_ = nullptr;
    };

    Pass enter();
    // True once close has begun: a request in flight stops at its next tick.
    bool closing() const { return closing_.load(std::memory_order_acquire); }
    // Refuses new requests, tells the running ones to stop, and waits up to
    // `bound` for them to leave. True when none is left inside. One-way.
    bool close(std::chrono::milliseconds bound);

private:
    void leave();

    std::mutex mutex_;
    std::condition_variable left_;
    int inside_ = 0;
    std::atomic<bool> closing_{false};
};

// The program's gate, entered by every httpsGet.
HttpsGate& httpsGate();

}  // namespace qz::platform
