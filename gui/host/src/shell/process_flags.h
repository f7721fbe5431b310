#pragma once
// The only state shared between the host's threads: two atomic flags.

#include <atomic>

namespace qz::shell {

struct ProcessFlags {
    std::atomic<bool> windowShown{false};  // set by show-and-focus, never reset
    std::atomic<bool> quitStarted{false};  // set once by the first Quit
};

}  // namespace qz::shell
