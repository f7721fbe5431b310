/*
 * Finds the handler for a named call and runs it. Names are looked up in the command table both at
 * registration and at dispatch, and arguments are checked against the command's spec before its
 * handler sees them.
 */
#include "core/dispatcher.h"

namespace qz::core {

bool Dispatcher::setHandler(std::string_view name, Handler handler) {
    if (findCommand(name) == nullptr) return false;
    handlers_[std::string(name)] = std::move(handler);
    return true;
}

bool Dispatcher::dispatch(const std::string& name, const Json& args, Reply reply) const {
    const CommandSpec* spec = findCommand(name);
    if (spec == nullptr) return false;
    auto it = handlers_.find(name);
    if (it == handlers_.end()) return false;
    if (auto err = decodeArgs(*spec, args)) {
        reply(CommandResult::failure(*err));
        // True although the arguments were bad: the call has been answered, and false would make
        // the shell answer it again.
        return true;
    }
    it->second(args, std::move(reply));
    return true;
}

std::string commandNotFound(std::string_view name) {
    return "Command " + std::string(name) + " not found";
}

}  // namespace qz::core
