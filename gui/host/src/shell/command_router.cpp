#include "shell/command_router.h"

#include <thread>

namespace qz::shell {

CommandRouter::CommandRouter(std::shared_ptr<const core::ShellConfig> config,
                             std::shared_ptr<const core::Dispatcher> dispatcher)
    : config_(std::move(config)), dispatcher_(std::move(dispatcher)) {}

void CommandRouter::route(const std::string& command, const core::Json& args, const core::Reply& reply) {
    if (core::isShellCall(command)) {
        if (!core::isShellCallGranted(*config_, config_->window.label, command)) {
            reply(core::CommandResult::failure(core::notAllowedByAcl(command)));
            return;
        }
        if (shellCalls_ == nullptr || !shellCalls_->handle(command, args, reply)) {
            reply(core::CommandResult::failure(core::commandNotFound(command)));
        }
        return;
    }
    const core::CommandSpec* spec = core::findCommand(command);
    if (spec != nullptr && spec->runs == core::Runs::OwnThread) {
        // One thread per blocking call, detached: a daemon subcommand that
        // never ends holds only its own thread and never delays the exit.
        std::thread([dispatcher = dispatcher_, command, args, reply] {
            if (!dispatcher->dispatch(command, args, reply)) {
                reply(core::CommandResult::failure(core::commandNotFound(command)));
            }
        }).detach();
        return;
    }
    if (!dispatcher_->dispatch(command, args, reply)) {
        reply(core::CommandResult::failure(core::commandNotFound(command)));
    }
}

}  // namespace qz::shell
