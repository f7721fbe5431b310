#pragma once
// Starts the boot-hide watcher on its own thread, reading the data folder's
// files and hiding windows through the UI thread.

#include <thread>

#include "shell/process_flags.h"
#include "shell/window_routines.h"

namespace qz::shell {

class BootHide {
public:
    BootHide(ProcessFlags& flags, WindowRoutines& windows);
    ~BootHide();  // waits for the watcher (it lives about 3.6 s at most)

    void start();

private:
    ProcessFlags& flags_;
    WindowRoutines& windows_;
    std::thread thread_;
};

}  // namespace qz::shell
