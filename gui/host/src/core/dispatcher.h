#pragma once
// Routes a page call to the handler of its command. The shell registers one
// handler per command; the dispatcher checks the name and the arguments first.

#include <functional>
#include <map>
#include <string>

#include "core/command_result.h"
#include "core/command_table.h"

namespace qz::core {

// A handler receives the already-decoded argument object and answers through
// `reply`, now or later (asynchronous tasks, work moved off the UI thread).
using Handler = std::function<void(const Json& args, Reply reply)>;

class Dispatcher {
public:
    // Registers the handler of a command of the table. Returns false (and
    // registers nothing) for a name that is not one of the twenty.
    bool setHandler(std::string_view name, Handler handler);

    // Dispatches one call. Returns false when the name is not handled, so
    // the shell answers "Command {name} not found"; otherwise `reply` is (or
    // will be) called exactly once.
    bool dispatch(const std::string& name, const Json& args, Reply reply) const;

private:
    std::map<std::string, Handler, std::less<>> handlers_;
};

// The text the shell answers for a name the dispatcher did not handle.
std::string commandNotFound(std::string_view name);

}  // namespace qz::core
