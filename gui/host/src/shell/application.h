#pragma once
// Builds and runs the desktop app: single instance, facilities, the command
// surface, the hidden window, the tray, the page, the boot-hide watcher, in
// that order, then the event loop.

namespace qz::shell {

// Returns the process's exit code. A second launch returns 0 after handing
// over; a failed start-up returns 1 with a message before any window shows.
int runApplication(int argc, char** argv);

}  // namespace qz::shell
