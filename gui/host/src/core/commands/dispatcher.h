#pragma once
// Routes a page call to the handler of its command. The core and the shell
// register one handler per command of the table; the dispatcher checks the
// name and the arguments first, and tells start-up what is missing.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/commands/command_result.h"
#include "core/commands/command_table.h"

namespace qz::core {

// A handler receives the already-decoded argument object and answers through
// `reply`, now or later (asynchronous tasks, work moved off the UI thread).
using Handler = std::function<void(const Json& args, Reply reply)>;

class Dispatcher {
public:
    // Registers the handler of a command of the table. Returns false (and
    // registers nothing, noting the fault) for a name that is not one of the
    // twenty or a command that already has a handler.
    bool setHandler(std::string_view name, Handler handler);

    // Dispatches one call. Returns false when the name is not handled, so
    // the shell answers "Command {name} not found"; otherwise `reply` is (or
    // will be) called exactly once.
    bool dispatch(const std::string& name, const Json& args, Reply reply) const;

    // The names that have a handler, in the table's order.
    std::vector<std::string> handledCommands() const;

    // One text per registration fault: a handler for a name outside the
    // table, a second handler for a command, a command of the table left
    // without a handler. Empty when every command has exactly one handler.
    std::vector<std::string> registrationFaults() const;

private:
    std::map<std::string, Handler, std::less<>> handlers_;
    std::vector<std::string> faults_;
};

// The text the shell answers for a name the dispatcher did not handle.
std::string commandNotFound(std::string_view name);

}  // namespace qz::core
