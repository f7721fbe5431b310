#pragma once
// The shell's own calls that the page may make ("{module}|{command}"): the app
// version, event listeners, read-only window queries and notifications, plus
// the facilities' calls added to them (the updater's). The shell call table
// (core/commands/shell_call_table.h) lists exactly these; the router refuses
// every other shell call before it gets here.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/commands/command_result.h"
#include "core/config/shell_config.h"

class QWidget;

namespace qz::shell {

class Notifier;

class ShellCalls {
public:
    ShellCalls(const core::ShellConfig& config, QWidget* window, Notifier* notifications);

    // False when the shell has no such call.
    bool handle(const std::string& name, const core::Json& args, const core::Reply& reply) const;

    // A facility's call that answers through `reply` when it is done (from
    // any thread), such as the updater's.
    using AsyncCall = std::function<void(const core::Json& args, const core::Reply& reply)>;
    void addAsync(const std::string& name, AsyncCall call) { asyncCalls_[name] = std::move(call); }

    // One text per difference from the shell call table: a granted call the
    // shell does not answer, one it answers that is not granted, or one
    // answered on another thread than the table says. Empty when they match.
    std::vector<std::string> registrationFaults() const;

private:
    using Call = std::function<core::CommandResult(const core::Json& args)>;
    std::map<std::string, Call, std::less<>> calls_;
    std::map<std::string, AsyncCall, std::less<>> asyncCalls_;
};

}  // namespace qz::shell
