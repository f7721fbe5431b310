#pragma once
// Routes every page call: shell calls through the permission list to the
// shell, the twenty host commands to the dispatcher. Commands that wait on a
// child process or the network run on worker threads so the tray and the
// window never freeze; everything else runs on the UI thread, in order.

#include <memory>

#include "core/commands/dispatcher.h"
#include "core/config/shell_config.h"
#include "shell/shell_calls.h"

namespace qz::shell {

class CommandRouter {
public:
    CommandRouter(std::shared_ptr<const core::ShellConfig> config, std::shared_ptr<const core::Dispatcher> dispatcher);

    void setShellCalls(const ShellCalls* calls) { shellCalls_ = calls; }

    void route(const std::string& command, const core::Json& args, const core::Reply& reply);

private:
    std::shared_ptr<const core::ShellConfig> config_;
    std::shared_ptr<const core::Dispatcher> dispatcher_;
    const ShellCalls* shellCalls_ = nullptr;
};

}  // namespace qz::shell
