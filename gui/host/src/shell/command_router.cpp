#include "shell/command_router.h"

#include <thread>

#include "core/commands/shell_call_table.h"

namespace qz::shell {
namespace {

// Runs one call where its table says: on this thread (the UI thread), in
// order, or on one thread of its own, detached, so that a call that never
// ends (a daemon subcommand, a stalled download) holds only its own thread
// and never delays the exit.
void runWhereTheTableSays(core::Runs runs, ShellCalls::Call work, const core::Json& args, core::Reply reply) {
    if (runs == core::Runs::OwnThread) {
        std::thread([work = std::move(work), args, reply = std::move(reply)] { work(args, reply); }).detach();
        return;
    }
    work(args, reply);
}

}  // namespace

CommandRouter::CommandRouter(std::shared_ptr<const core::ShellConfig> config,
                             std::shared_ptr<const core::Dispatcher> dispatcher)
    : config_(std::move(config)), dispatcher_(std::move(dispatcher)) {}

void CommandRouter::route(const std::string& command, const core::Json& args, const core::Reply& reply) {
    if (core::isShellCall(command)) {
        if (!core::isShellCallGranted(*config_, config_->window.label, command)) {
            reply(core::CommandResult::failure(core::notAllowedByAcl(command)));
            return;
        }
        const core::ShellCallSpec* spec = core::findShellCall(command);
        ShellCalls::Call call = shellCalls_ != nullptr && spec != nullptr ? shellCalls_->find(command) : nullptr;
        if (!call) {
            reply(core::CommandResult::failure(core::commandNotFound(command)));
            return;
        }
        runWhereTheTableSays(spec->runs, std::move(call), args, reply);
        return;
    }
    const core::CommandSpec* spec = core::findCommand(command);
    const auto dispatch = [dispatcher = dispatcher_, command](const core::Json& a, const core::Reply& r) {
        if (!dispatcher->dispatch(command, a, r)) r(core::CommandResult::failure(core::commandNotFound(command)));
    };
    runWhereTheTableSays(spec != nullptr ? spec->runs : core::Runs::UiThread, dispatch, args, reply);
}

}  // namespace qz::shell
