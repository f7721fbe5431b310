#include "shell/shell_calls.h"

#include <atomic>

#include <QWidget>

#include "core/commands/shell_call_table.h"
#include "shell/notifier.h"

namespace qz::shell {
namespace {

using core::CommandResult;
using core::Json;

std::string textArg(const Json& args, const char* key) {
    if (!args.is_object()) return {};
    auto it = args.find(key);
    return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

ShellCalls::ShellCalls(const core::ShellConfig& config, QWidget* window, Notifier* notifications) {
    const std::string version = config.version;
    calls_["app|version"] = [version](const Json&) { return CommandResult::success(version); };

    // Listeners live in the page; the shell hands out their ids, and the
    // host's events reach them through the page channel.
    auto nextListener = std::make_shared<std::atomic<long long>>(1);
    calls_["event|listen"] = [nextListener](const Json& args) {
        if (textArg(args, "event").empty()) return CommandResult::failure("event|listen: missing event name");
        return CommandResult::success(nextListener->fetch_add(1));
    };
    calls_["event|unlisten"] = [](const Json&) { return CommandResult::success(); };

    calls_["window|is_visible"] = [window](const Json&) { return CommandResult::success(window->isVisible()); };
    calls_["window|is_focused"] = [window](const Json&) { return CommandResult::success(window->isActiveWindow()); };
    calls_["window|is_minimized"] = [window](const Json&) { return CommandResult::success(window->isMinimized()); };

    calls_["notification|is_permission_granted"] = [notifications](const Json&) {
        return CommandResult::success(notifications->permissionGranted());
    };
    calls_["notification|request_permission"] = [notifications](const Json&) {
        return CommandResult::success(notifications->permissionGranted() ? "granted" : "denied");
    };
    // Answered when the notification is posted (on Linux when the desktop's
    // service has answered, or after its time-out), never by waiting on this
    // thread.
    asyncCalls_["notification|notify"] = [notifications](const Json& args, const core::Reply& reply) {
        notifications->notify(QString::fromStdString(textArg(args, "title")), QString::fromStdString(textArg(args, "body")),
                              [reply](const core::Outcome<unsigned>& sent) {
                                  if (!sent.ok()) reply(CommandResult::failure("notification: " + sent.error()));
                                  else reply(CommandResult::success());
                              });
    };
}

std::vector<std::string> ShellCalls::registrationFaults() const {
    std::vector<std::string> faults;
    for (const auto& spec : core::shellCallTable()) {
        const bool sync = calls_.count(spec.name) > 0, async = asyncCalls_.count(spec.name) > 0;
        const std::string name(spec.name);
        if (!sync && !async) faults.push_back(name + " is granted but not answered");
        // A call of the UI thread may answer at once or later (a notification
        // answers when the service replies); one of its own thread must not
        // be answered in line.
        else if (sync && spec.runs == core::Runs::OwnThread) faults.push_back(name + " is answered on the UI thread, not on a thread of its own");
    }
    auto unlisted = [&](const auto& calls) {
        for (const auto& [name, call] : calls) {
            if (core::findShellCall(name) == nullptr) faults.push_back(name + " is answered but not granted");
        }
    };
    unlisted(calls_);
    unlisted(asyncCalls_);
    return faults;
}

bool ShellCalls::handle(const std::string& name, const Json& args, const core::Reply& reply) const {
    if (auto async = asyncCalls_.find(name); async != asyncCalls_.end()) {
        async->second(args, reply);
        return true;
    }
    auto it = calls_.find(name);
    if (it == calls_.end()) return false;
    reply(it->second(args));
    return true;
}

}  // namespace qz::shell
