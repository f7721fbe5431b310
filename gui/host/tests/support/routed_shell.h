#pragma once
// The shell's page-facing pieces wired as the application wires them, for
// the shell's tests: the built configuration, the command router in front of
// a dispatcher, the web channel into the router, the shell calls for one
// window, and the page's side of the channel.

#include <memory>
#include <string>
#include <utility>

#include <QString>
#include <QWidget>

#include "core/commands/dispatcher.h"
#include "shell/command_router.h"
#include "shell/notifier.h"
#include "shell/page_channel.h"
#include "shell/shell_calls.h"
#include "support/page_side.h"
#include "support/shell_config_fixture.h"

namespace qz::shelltest {

struct RoutedShell {
    explicit RoutedShell(std::shared_ptr<core::Dispatcher> dispatcher = std::make_shared<core::Dispatcher>())
        : config(std::make_shared<const core::ShellConfig>(builtShellConfig())),
          router(std::make_unique<shell::CommandRouter>(config, std::move(dispatcher))),
          channel(std::make_unique<shell::PageChannel>(
              [this](const std::string& command, const core::Json& args, core::Reply reply) {
                  router->route(command, args, std::move(reply));
              })),
          // The system's own delivery, with no tray icon (no balloon on Windows).
          notifications(shell::createSystemNotifier({QStringLiteral("test"), QIcon(), [] { return nullptr; }, [] {}})),
          calls(std::make_unique<shell::ShellCalls>(*config, &window, notifications.get())),
          page(std::make_unique<PageSide>(*channel)) {
        router->setShellCalls(calls.get());
    }

    // The window goes last: the shell calls hold it.
    QWidget window;
    std::shared_ptr<const core::ShellConfig> config;
    std::unique_ptr<shell::CommandRouter> router;
    std::unique_ptr<shell::PageChannel> channel;
    std::unique_ptr<shell::Notifier> notifications;
    std::unique_ptr<shell::ShellCalls> calls;
    std::unique_ptr<PageSide> page;
};

}  // namespace qz::shelltest
