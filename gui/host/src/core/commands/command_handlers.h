#pragma once
// Registers the handlers of every native command the core implements (the
// table's `HandledBy::Core` entries). The shell registers its own (window,
// tray and dialog commands) beside them.

#include "core/commands/dispatcher.h"
#include "core/commands/host_services.h"

namespace qz::core {

// Wraps a synchronous handler: runs it and answers with its result.
Handler syncHandler(std::function<CommandResult(const Json& args)> fn);

void registerCoreCommands(Dispatcher& dispatcher, const HostServices& services);

}  // namespace qz::core
