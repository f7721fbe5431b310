/*
 * Answers the page's shell calls from one map of names to functions. The constructor fills in the
 * basic calls, and add and addAsync take further ones. A caller gets a call through find, which
 * wraps it so that its arguments are checked against the shell call table first; the functions
 * registered here therefore read their arguments by key without testing for them.
 */
#include "shell/shell_calls.h"

#include <atomic>
#include <memory>

#include <QWidget>

#include "core/commands/shell_call_table.h"
#include "shell/notifier.h"

namespace qz::shell {
namespace {

using core::CommandResult;
using core::Json;

}  // namespace

ShellCalls::ShellCalls(const core::ShellConfig& config, QWidget* window, Notifier* notifications) {
    const std::string version = config.version;
    add("app|version", [version](const Json&) { return CommandResult::success(version); });

    // Listeners live in the page; the shell hands out their ids, and the
    // host's events reach them through the page channel.
    auto nextListener = std::make_shared<std::atomic<long long>>(1);
    // The counter is shared with the function, so it lives as long as any copy of it. The first
    // listener gets id 1, the next 2, and an id is not handed out twice, even to calls on
    // different threads.
    add("event|listen", [nextListener](const Json& args) {
        if (args.at("event").get_ref<const std::string&>().empty()) {
            return CommandResult::failure("event|listen: missing event name");
        }
        return CommandResult::success(nextListener->fetch_add(1));
    });
    add("event|unlisten", [](const Json&) { return CommandResult::success(); });

    // The window is held as a plain pointer and must still exist whenever one of these three runs.
    add("window|is_visible", [window](const Json&) { return CommandResult::success(window->isVisible()); });
    add("window|is_focused", [window](const Json&) { return CommandResult::success(window->isActiveWindow()); });
    add("window|is_minimized", [window](const Json&) { return CommandResult::success(window->isMinimized()); });

    add("notification|is_permission_granted",
        [notifications](const Json&) { return CommandResult::success(notifications->permissionGranted()); });
    // Nothing is asked of the user here: the reply only puts the current permission into words.
    add("notification|request_permission", [notifications](const Json&) {
        return CommandResult::success(notifications->permissionGranted() ? "granted" : "denied");
    });
    // Answered when the notification is posted (on Linux when the desktop's
    // service has answered, or after its time-out), never by waiting on this
    // thread.
    addAsync("notification|notify", [notifications](const Json& args, const core::Reply& reply) {
        notifications->notify(QString::fromStdString(args.at("title").get<std::string>()),
                              QString::fromStdString(args.at("body").get<std::string>()),
                              [reply](const core::Outcome<unsigned>& sent) {
                                  if (!sent.ok()) reply(CommandResult::failure("notification: " + sent.error()));
                                  else reply(CommandResult::success());
                              });
    });
}

// Wraps a function that returns its result as one that replies, so the map holds a single kind of
// call. Adding a name again replaces the earlier entry.
void ShellCalls::add(const std::string& name, Answer answer) {
    calls_[name] = [answer = std::move(answer)](const Json& args, const core::Reply& reply) { reply(answer(args)); };
}

ShellCalls::Call ShellCalls::find(std::string_view name) const {
    const auto it = calls_.find(name);
    const core::ShellCallSpec* spec = core::findShellCall(name);
    if (it == calls_.end() || spec == nullptr) return {};
    // The call is copied out of the map, so a function already handed out is unaffected by later
    // changes to the map.
    return [spec, call = it->second](const Json& args, const core::Reply& reply) {
        if (auto refused = core::decodeArgs(*spec, args)) {
            reply(CommandResult::failure(*refused));
            return;
        }
        call(args, reply);
    };
}

// Compares both ways, since either side can hold a name the other lacks.
std::vector<std::string> ShellCalls::registrationFaults() const {
    std::vector<std::string> faults;
    for (const auto& spec : core::shellCallTable()) {
        if (calls_.count(spec.name) == 0) faults.push_back(std::string(spec.name) + " is granted but not answered");
    }
    for (const auto& [name, call] : calls_) {
        if (core::findShellCall(name) == nullptr) faults.push_back(name + " is answered but not granted");
    }
    return faults;
}

}  // namespace qz::shell
