/*
 * Runs the core boot-hide watcher on a separate thread, handing it file reading, window hiding and
 * sleeping as callbacks.
 */
#include "shell/boot_hide.h"

#include "core/setup/boot_hide_watcher.h"

namespace qz::shell {

BootHide::BootHide(ProcessFlags& flags, WindowRoutines& windows) : flags_(flags), windows_(windows) {}

BootHide::~BootHide() {
    // The thread uses this object, so destruction waits; without start there is nothing to join.
    if (thread_.joinable()) thread_.join();
}

void BootHide::start() {
    thread_ = std::thread([this] {
        core::BootHideWatcherEffects fx;
        fx.readDataFile = core::readDataFolderFile;
        fx.hideAll = [this] { windows_.hideAllUnlessShownFromAnyThread(); };
        fx.sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
        core::runBootHideWatcher(flags_.windowShown, fx);
    });
}

}  // namespace qz::shell
