#pragma once
// Reading a daemon child's output until its end, or until the child has been
// gone a while. A process the daemon leaves behind (a helper it started
// without redirecting its output) can hold the pipes open for ever after the
// daemon itself has exited, quiet or writing without a pause; without a
// limit, run_daemon would then never answer and a pairing would never report
// pair://done. So reading ends at most kOutputAfterExit plus one poll
// (kOutputPoll) after the child's exit, however the leftovers write; the
// caller then closes its end of the pipes, and a leftover's next write fails.

#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/process.h"

namespace qz::core {

// How long output may still arrive once the child has exited.
inline constexpr std::chrono::milliseconds kOutputAfterExit{2000};
// The longest one read waits for output before it looks at the exit clock.
inline constexpr std::chrono::milliseconds kOutputPoll{100};

// When the child exited, set by the thread that waited for it and read by the
// pipe readers.
class ChildExitClock {
public:
    void markExited();
    // The child exited at least kOutputAfterExit ago.
    bool outputGraceOver() const;

private:
    std::atomic<std::int64_t> exitedAtMs_{-1};
};

// The next chunk of `pipe`: the byte count, 0 at the end of the stream (or
// once the exit clock's grace is over, whether the pipe is quiet or not), -1
// on a read error.
long long readChildOutput(platform::OwnedHandle& pipe, char* buffer, std::size_t size, const ChildExitClock& clock);

}  // namespace qz::core
