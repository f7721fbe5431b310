#include "core/command_handlers.h"

#include "core/build_info.h"
#include "core/file_commands.h"

namespace qz::core {

Handler syncHandler(std::function<CommandResult(const Json& args)> fn) {
    return [fn = std::move(fn)](const Json& args, Reply reply) { reply(fn(args)); };
}

void registerCoreCommands(Dispatcher& d, const HostServices& services) {
    (void)services;
    registerFileCommands(d);
    d.setHandler("is_dev_build", syncHandler([](const Json&) { return CommandResult::success(isDevBuild()); }));
}

}  // namespace qz::core
