#include "core/daemon/child_output.h"

namespace qz::core {
namespace {

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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
        // Looked at before every read, not only after a quiet one: a
        // leftover that writes steadily would otherwise keep the run open.
        if (clock.outputGraceOver()) return 0;
        const long long n = platform::readSomeWithin(pipe, buffer, size, static_cast<int>(kOutputPoll.count()));
        if (n != platform::kReadTimedOut) return n;
    }
}

}  // namespace qz::core
