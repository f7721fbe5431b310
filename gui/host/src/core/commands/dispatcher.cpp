#include "core/commands/dispatcher.h"

namespace qz::core {

bool Dispatcher::setHandler(std::string_view name, Handler handler) {
    if (findCommand(name) == nullptr) {
        faults_.push_back("a handler for " + std::string(name) + ", which is not a command of the table");
        return false;
    }
    // The first handler stays in place; a later one never replaces it.
    if (handlers_.find(name) != handlers_.end()) {
        faults_.push_back("a second handler for " + std::string(name));
        return false;
    }
    handlers_[std::string(name)] = std::move(handler);
    return true;
}

bool Dispatcher::dispatch(const std::string& name, const Json& args, Reply reply) const {
    const CommandSpec* spec = findCommand(name);
    if (spec == nullptr) return false;
    auto it = handlers_.find(name);
    if (it == handlers_.end()) return false;
    if (auto err = decodeArgs(*spec, args)) {
        // Bad arguments count as handled: the reply carries the error, the handler does not run,
        // and true keeps the caller from answering a second time.
        reply(CommandResult::failure(*err));
        return true;
    }
    it->second(args, std::move(reply));
    return true;
}

std::vector<std::string> Dispatcher::handledCommands() const {
    std::vector<std::string> names;
    for (const auto& spec : commandTable()) {
        if (handlers_.find(spec.name) != handlers_.end()) names.emplace_back(spec.name);
    }
    return names;
}

std::vector<std::string> Dispatcher::registrationFaults() const {
    // Works on a copy, so repeated calls do not pile up the "no handler" texts in faults_.
    std::vector<std::string> faults = faults_;
    for (const auto& spec : commandTable()) {
        if (handlers_.find(spec.name) == handlers_.end()) faults.push_back("no handler for " + std::string(spec.name));
    }
    return faults;
}

std::string commandNotFound(std::string_view name) { return "Command " + std::string(name) + " not found"; }

}  // namespace qz::core
