#include "shell/shell_calls.h"

#include <atomic>

#include <QWidget>
#include <QWindow>
#include <QtGlobal>

#include "shell/desktop_notifications.h"
#include "shell/page_channel.h"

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

ShellCalls::ShellCalls(const core::ShellConfig& config, QWidget* window, DesktopNotifications* notifications,
                       PageChannel* channel) {
    const std::string version = config.version, name = config.productName, identifier = config.identifier;
    calls_["app|version"] = [version](const Json&) { return CommandResult::success(version); };
    calls_["app|name"] = [name](const Json&) { return CommandResult::success(name); };
    calls_["app|identifier"] = [identifier](const Json&) { return CommandResult::success(identifier); };
    calls_["app|shell_version"] = [](const Json&) { return CommandResult::success(std::string(qVersion())); };

    // Listeners live in the page; the shell hands out their ids and relays
    // emitted events to every listener.
    auto nextListener = std::make_shared<std::atomic<long long>>(1);
    calls_["event|listen"] = [nextListener](const Json& args) {
        if (textArg(args, "event").empty()) return CommandResult::failure("event|listen: missing event name");
        return CommandResult::success(nextListener->fetch_add(1));
    };
    calls_["event|unlisten"] = [](const Json&) { return CommandResult::success(); };
    calls_["event|emit"] = [channel](const Json& args) {
        const std::string event = textArg(args, "event");
        if (event.empty()) return CommandResult::failure("event|emit: missing event name");
        channel->emitEvent(event, args.is_object() && args.contains("payload") ? args.at("payload") : Json());
        return CommandResult::success();
    };

    calls_["window|title"] = [window](const Json&) { return CommandResult::success(window->windowTitle().toStdString()); };
    calls_["window|is_visible"] = [window](const Json&) { return CommandResult::success(window->isVisible()); };
    calls_["window|is_focused"] = [window](const Json&) { return CommandResult::success(window->isActiveWindow()); };
    calls_["window|is_minimized"] = [window](const Json&) { return CommandResult::success(window->isMinimized()); };
    calls_["window|is_maximized"] = [window](const Json&) { return CommandResult::success(window->isMaximized()); };
    calls_["window|scale_factor"] = [window](const Json&) { return CommandResult::success(window->devicePixelRatioF()); };
    calls_["window|inner_size"] = [window](const Json&) {
        const qreal r = window->devicePixelRatioF();
        return CommandResult::success(Json{{"width", qRound(window->width() * r)}, {"height", qRound(window->height() * r)}});
    };
    calls_["window|outer_size"] = [window](const Json&) {
        const qreal r = window->devicePixelRatioF();
        const QRect frame = window->frameGeometry();
        return CommandResult::success(Json{{"width", qRound(frame.width() * r)}, {"height", qRound(frame.height() * r)}});
    };

    calls_["notification|is_permission_granted"] = [notifications](const Json&) {
        return CommandResult::success(notifications->permissionGranted());
    };
    calls_["notification|request_permission"] = [notifications](const Json&) {
        return CommandResult::success(notifications->permissionGranted() ? "granted" : "denied");
    };
    // Answered when the notification service has (or after its time-out),
    // never by waiting on this thread.
    asyncCalls_["notification|notify"] = [notifications](const Json& args, const core::Reply& reply) {
        notifications->notify(QString::fromStdString(textArg(args, "title")), QString::fromStdString(textArg(args, "body")),
                              [reply](core::Outcome<unsigned> sent) {
                                  if (!sent.ok()) reply(CommandResult::failure("notification: " + sent.error()));
                                  else reply(CommandResult::success());
                              });
    };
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
