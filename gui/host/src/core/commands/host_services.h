#pragma once
// What the core's command handlers need from the desktop shell, as plain
// functions so the core stays free of any toolkit. The shell fills these in;
// tests pass their own.

#include <filesystem>
#include <functional>
#include <string>

#include "core/commands/command_result.h"
#include "core/outcome.h"

namespace qz::core {

struct HostServices {
    // The application's resource folder (the install folder); the daemon is
    // `daemon/quorvane-daemon.exe` under it. Fails with the resolver's text.
    std::function<Outcome<std::filesystem::path>()> resourceFolder;

    // Emits an application-wide event to every listener of the page. Safe to
    // call from any thread.
    std::function<void(const std::string& event, const Json& payload)> emitEvent;

    // Asks the shell for its ordinary exit with this code (after the call
    // that asked has been answered).
    std::function<void(int code)> requestExit;
};

}  // namespace qz::core
