#pragma once
// Process-wide web engine settings that must be in place before the
// application object exists.

#include <optional>
#include <vector>

#include <QByteArray>

#include "core/config/shell_config.h"

namespace qz::shell {

// Keeps the hidden page's timers on time: without these switches the engine
// stretches timers of a hidden page to once a minute after a few minutes,
// which would stall the status poll.
//
// The switches reach the engine without changing the host's environment,
// which every program the host starts inherits (the capture daemon, the
// browser, the file manager, the update installer): they are added to the
// application's arguments, which the engine reads as its command line. Where
// the member set QTWEBENGINE_CHROMIUM_FLAGS himself the engine reads that
// variable instead of the arguments; the switches are then appended to it
// until the engine has read it, and restoreEnvironment() puts back exactly
// what the member set.
class EngineSwitches {
public:
    // Before the application object exists, with main's arguments.
    EngineSwitches(int argc, char** argv);
    EngineSwitches(const EngineSwitches&) = delete;
    EngineSwitches& operator=(const EngineSwitches&) = delete;

    // What to build the application object with; kept alive as long as it.
    int& argc() { return argc_; }
    char** argv() { return pointers_.data(); }

    // Once the engine has started (the first web profile exists).
    void restoreEnvironment();

private:
    std::vector<QByteArray> args_;
    std::vector<char*> pointers_;
    int argc_ = 0;
    std::optional<QByteArray> memberFlags_;  // the member's own variable, when set
};

// Registers the page's own secure scheme (e.g. quorvane://localhost/).
void registerPageScheme(const core::ShellConfig& config);

}  // namespace qz::shell
