/*
 * Reads a child's pipe in short timed waits, so that a reader can notice between two waits that
 * the child has been gone too long. One thread marks the exit and the readers measure from that
 * mark.
 */
#include "core/daemon/child_output.h"

namespace qz::core {
namespace {

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// How often a quiet pipe looks at the exit clock.
constexpr int kPollMs = 100;

}  // namespace

void ChildExitClock::markExited() { exitedAtMs_.store(nowMs(), std::memory_order_release); }

bool ChildExitClock::outputGraceOver() const {
    const std::int64_t at = exitedAtMs_.load(std::memory_order_acquire);
    // -1 means no exit is marked yet, so a running child never runs out of grace. An exit marked
    // at 5000 gives true from 7000 on.
    return at >= 0 && nowMs() - at >= kOutputAfterExit.count();
}

long long readChildOutput(platform::OwnedHandle& pipe, char* buffer, std::size_t size, const ChildExitClock& clock) {
    for (;;) {
        const long long n = platform::readSomeWithin(pipe, buffer, size, kPollMs);
        if (n != platform::kReadTimedOut) return n;
        // Looked at only after a quiet wait, so bytes that are ready are still returned once the
        // grace is over.
        if (clock.outputGraceOver()) return 0;
    }
}

}  // namespace qz::core
