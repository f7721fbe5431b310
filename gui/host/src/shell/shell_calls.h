#pragma once
// The shell's own calls that the page may make ("{module}|{command}"): app
// information, events, read-only window queries and notifications. Which of
// them a page may use is decided by the permission list before they get here.

#include <functional>
#include <map>
#include <string>

#include "core/commands/command_result.h"
#include "core/config/shell_config.h"

class QWidget;

namespace qz::shell {

class DesktopNotifications;
class PageChannel;

class ShellCalls {
public:
    ShellCalls(const core::ShellConfig& config, QWidget* window, DesktopNotifications* notifications,
               PageChannel* channel);

    // False when the shell has no such call.
    bool handle(const std::string& name, const core::Json& args, const core::Reply& reply) const;

    // A facility's call that answers through `reply` when it is done (from
    // any thread), such as the updater's.
    using AsyncCall = std::function<void(const core::Json& args, const core::Reply& reply)>;
    void addAsync(const std::string& name, AsyncCall call) { asyncCalls_[name] = std::move(call); }

private:
    using Call = std::function<core::CommandResult(const core::Json& args)>;
    std::map<std::string, Call, std::less<>> calls_;
    std::map<std::string, AsyncCall, std::less<>> asyncCalls_;
};

}  // namespace qz::shell
