#pragma once
// The shell's own calls that the page may make ("{module}|{command}"): the app
// version, event listeners, read-only window queries and notifications, plus
// the facilities' calls added to them (the updater's). The shell call table
// (core/commands/shell_call_table.h) lists exactly these, with their
// arguments and the thread each runs on; the router refuses every other
// shell call before it gets here, and runs each of these where the table
// says.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands/command_result.h"
#include "core/config/shell_config.h"

class QWidget;

namespace qz::shell {

class Notifier;

class ShellCalls {
public:
    ShellCalls(const core::ShellConfig& config, QWidget* window, Notifier* notifications);

    // One shell call: answers through `reply` exactly once, at once or
    // later, from any thread.
    using Call = std::function<void(const core::Json& args, const core::Reply& reply)>;

    // Adds a call answered with what `answer` returns.
    using Answer = std::function<core::CommandResult(const core::Json& args)>;
    void add(const std::string& name, Answer answer);
    // Adds a call that answers through its reply when it is done, such as a
    // notification, which answers when the desktop's service has.
    void addAsync(const std::string& name, Call call) { calls_[name] = std::move(call); }

    // The call of that name, which first checks its arguments against the
    // shell call table (a missing or mistyped key is answered with the
    // texts of the host commands); an empty function when the shell has no
    // such call. The function holds all it needs: a worker may still run it
    // after the shell calls are gone.
    Call find(std::string_view name) const;

    // One text per difference from the shell call table: a granted call the
    // shell does not answer, or one it answers that is not granted. Empty
    // when they match.
    std::vector<std::string> registrationFaults() const;

private:
    std::map<std::string, Call, std::less<>> calls_;
};

}  // namespace qz::shell
