#pragma once
// Process-wide web engine settings that must be in place before the
// application object exists.

#include <vector>

#include <QByteArray>

#include "core/config/shell_config.h"

namespace qz::shell {

// Keeps the hidden page's timers on time: without these switches the engine
// stretches timers of a hidden page to once a minute after a few minutes,
// which would stall the status poll.
//
// The switches go to the engine through the application's arguments, after
// "--webEngineArgs" (the engine reads its command line from there on), so
// the host's environment stays as the member's session set it. Where the
// member set QTWEBENGINE_CHROMIUM_FLAGS himself the engine reads that
// variable instead of the arguments, so the switches are appended to it;
// the programs the host starts get his value all the same, as they get the
// whole environment the host was started with (platform/child_environment.h).
class EngineSwitches {
public:
    // Before the application object exists, with main's arguments.
    EngineSwitches(int argc, char** argv);
    EngineSwitches(const EngineSwitches&) = delete;
    EngineSwitches& operator=(const EngineSwitches&) = delete;

    // What to build the application object with; kept alive as long as it.
    int& argc() { return argc_; }
    char** argv() { return pointers_.data(); }

private:
    std::vector<QByteArray> args_;
    std::vector<char*> pointers_;
    int argc_ = 0;
};

// Registers the page's own secure scheme (e.g. quorvane://localhost/).
void registerPageScheme(const core::ShellConfig& config);

}  // namespace qz::shell
