#pragma once
// The tray's Quit: once per process, on its own `zevovevor-full-quit` thread
// so the tray keeps answering: stop capture by force (every outcome ignored),
// then the shell's clean-up on the UI thread, then exit code 0.

#include <functional>

#include "shell/process_flags.h"

namespace qz::shell {

struct FullQuitSteps {
    std::function<void()> stopCapture;     // blocks until the kill utility has exited
    std::function<void()> cleanUpAndExit;  // queued to the UI thread: tray removed, windows released, exit 0
};

void fullQuit(ProcessFlags& flags, const FullQuitSteps& steps);

}  // namespace qz::shell
