#include "shell/application.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWebEngineView>

#include "core/build_info.h"
#include "core/commands/command_handlers.h"
#include "core/commands/dispatcher.h"
#include "core/config/shell_config.h"
#include "platform/https_gate.h"
#include "shell/boot_hide.h"
#include "shell/command_router.h"
#include "shell/full_quit.h"
#include "shell/main_window.h"
#include "shell/notifier.h"
#include "shell/page_channel.h"
#include "shell/page_host.h"
#include "shell/path_text.h"
#include "shell/scene_graph_choice.h"
#include "shell/shell_commands.h"
#include "shell/single_instance.h"
#include "shell/tray.h"
#include "shell/updater_facility.h"
#include "shell/web_engine_setup.h"

namespace qz::shell {
namespace {

// How long the exit waits for HTTPS requests in flight to stop: libcurl
// calls back at least once a second even on a silent connection.
constexpr std::chrono::milliseconds kHttpsExitWait{3000};

int fatal(const std::string& text) {
    std::fprintf(stderr, "Quorvane Zevovevor cannot start: %s\n", text.c_str());
    return 1;
}

// Every entry of a table has exactly one handler. A development build refuses
// to start otherwise (true: the start ends), so a gap never reaches a member;
// a release build starts all the same and says the gap on standard error.
bool refuseMismatch(const std::string& what, const std::vector<std::string>& faults) {
    if (faults.empty()) return false;
    std::string text = what + ":";
    for (const auto& fault : faults) text += " " + fault + ";";
    if (core::isDevBuild()) {
        fatal(text);
        return true;
    }
    std::fprintf(stderr, "Quorvane Zevovevor: %s\n", text.c_str());
    return false;
}

// A program started from the menu has no terminal: without a tray to live
// in, it says so on screen (and on the terminal, by `fatal`) before it ends.
void tellNoTray(const QString& productName) {
    QMessageBox box(QMessageBox::Warning, productName,
                    productName +
                        QStringLiteral(" runs in the system tray, and this desktop has no tray to put it in."));
    box.setInformativeText(QStringLiteral("Add a system tray (status area) to your panel, or use a desktop that has "
                                          "one, then start ") +
                           productName + QStringLiteral(" again."));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

// The web engine reports its graphics set-up (GL type, surface, init
// parameters) as information at every start: a block nobody who starts the
// program asked for. It is kept off the terminal unless QZ_ENGINE_DIAGNOSTICS
// is set (QT_LOGGING_RULES, read after this, still decides over it).
void quietEngineDiagnostics() {
    if (qEnvironmentVariableIsEmpty("QZ_ENGINE_DIAGNOSTICS")) {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    }
}

core::Outcome<core::ShellConfig> loadShellConfig() {
    QFile file(QStringLiteral(":/config/shell-config.json"));
    if (!file.open(QIODevice::ReadOnly))
        return core::Outcome<core::ShellConfig>::failure("the shell configuration is missing");
    const QByteArray text = file.readAll();
    return core::parseShellConfig(std::string_view(text.constData(), static_cast<size_t>(text.size())));
}

void centreOnScreen(QWidget& window) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
    }
}

}  // namespace

int runApplication(int argc, char** argv) {
    auto loaded = loadShellConfig();
    if (!loaded.ok()) return fatal(loaded.error());
    const auto config = std::make_shared<const core::ShellConfig>(std::move(loaded.value()));

    // Before the application object exists: engine switches and the page scheme.
    quietEngineDiagnostics();
    EngineSwitches engineSwitches(argc, argv);
    registerPageScheme(*config);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    QApplication app(engineSwitches.argc(), engineSwitches.argv());
    app.setApplicationName(QString::fromStdString(config->productName));
    app.setApplicationVersion(QString::fromStdString(config->version));
    app.setDesktopFileName(QString::fromStdString(config->identifier));
    app.setQuitOnLastWindowClosed(false);

    // 1. Facilities. Single instance first, so a second launch ends here,
    //    before any window or tray icon exists.
    SingleInstance singleInstance(QString::fromStdString(config->identifier));
    if (!singleInstance.claimOrHandOver()) return 0;
    drawWithoutSoftwareGl();

    ProcessFlags flags;
    const QIcon windowIcon(QStringLiteral(":/") + QString::fromStdString(config->windowIcon));
    if (windowIcon.isNull() || windowIcon.availableSizes().isEmpty())
        return fatal("the default window icon is missing");
    app.setWindowIcon(windowIcon);

    MainWindow window;
    WindowRoutines windows(flags, &window);
    singleInstance.setOnSecondLaunch([&windows] { windows.showAndFocus(); });

    // 2. The command surface.
    std::unique_ptr<Tray> tray;
    // A click on a notification shows the window as the tray's Open does.
    NotifierSetup notifierSetup;
    notifierSetup.appName = QString::fromStdString(config->productName);
    notifierSetup.icon = windowIcon;
    notifierSetup.trayIcon = [&tray]() -> QSystemTrayIcon* { return tray ? tray->icon() : nullptr; };
    notifierSetup.onClicked = [&windows] { windows.showAndFocus(); };
    const std::unique_ptr<Notifier> notifications = createSystemNotifier(std::move(notifierSetup));
    auto dispatcher = std::make_shared<core::Dispatcher>();
    CommandRouter router(config, dispatcher);
    PageChannel channel([&router](const std::string& command, const core::Json& args, const core::Reply& reply) {
        router.route(command, args, reply);
    });
    core::HostServices services;
    services.resourceFolder = [] {
        const QString dir = QCoreApplication::applicationDirPath();
        if (dir.isEmpty()) return core::Outcome<std::filesystem::path>::failure("unknown path");
        return core::Outcome<std::filesystem::path>::success(toPath(dir));
    };
    // Pairing workers hold this past the end of the event loop; it drops
    // their events once the channel is gone.
    services.emitEvent = channel.eventSender();
    services.requestExit = [&tray](int code) {
        QMetaObject::invokeMethod(
            qApp,
            [&tray, code] {
                if (tray) tray->remove();
                QCoreApplication::exit(code);
            },
            Qt::QueuedConnection);
    };
    core::registerCoreCommands(*dispatcher, services);
    registerShellCommands(*dispatcher, windows, tray, &window);
    if (refuseMismatch("the command surface does not match the command table", dispatcher->registrationFaults())) {
        return 1;
    }
    ShellCalls shellCalls(*config, &window, notifications.get());
    // The updater leaves as the tray's Quit does once its installer runs.
    auto fullQuitRoutine = std::make_shared<std::function<void()>>();
    registerUpdaterFacility(shellCalls, *config, channel.eventSender(), [fullQuitRoutine] {
        if (*fullQuitRoutine) (*fullQuitRoutine)();
    });
    router.setShellCalls(&shellCalls);
    // The same for the shell calls: the page is granted exactly what the
    // shell answers.
    if (refuseMismatch("the shell calls do not match the shell call table", shellCalls.registrationFaults())) return 1;

    // 3. The window, hidden and unfocused; its page comes last.
    window.setWindowTitle(QString::fromStdString(config->window.title));
    window.setWindowIcon(windowIcon);
    window.resize(config->window.width, config->window.height);
    if (config->window.center) centreOnScreen(window);
    window.setOnMinimised([&windows] { windows.hideAll(); });

    // 4. The tray with Open and Quit, before the page host, whose engine
    //    start takes hundreds of milliseconds: the icon appears that much
    //    sooner. Neither item needs the page (Open shows the window while it
    //    may still load; Quit stops capture and exits), and the menu answers
    //    once the event loop runs, by which time the page is loading.
    TrayActions actions;
    actions.showAndFocus = [&windows] { windows.showAndFocus(); };
    actions.fullQuit = [&flags, dispatcher, &tray, &window] {
        FullQuitSteps steps;
        steps.stopCapture = [dispatcher] {
            dispatcher->dispatch("stop_capture", core::Json::object(), [](const core::CommandResult&) {});
        };
        steps.cleanUpAndExit = [&tray, &window] {
            QMetaObject::invokeMethod(
                qApp,
                [&tray, &window] {
                    if (tray) tray->remove();
                    window.hide();
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        };
        fullQuit(flags, steps);
    };
    *fullQuitRoutine = actions.fullQuit;
    auto created = Tray::create(QString::fromStdString(config->productName), windowIcon, actions);
    if (!created.ok()) {
        // The terminal's line first: the dialog waits for the member.
        const int code = fatal(created.error());
        if (!QSystemTrayIcon::isSystemTrayAvailable()) tellNoTray(QString::fromStdString(config->productName));
        return code;
    }
    tray = std::move(created.value());

    // 5. The page host (the engine's profile, the page, the web channel and
    //    the page's load), then the boot-hide watcher.
    auto page = PageHost::create(*config, window.view(), &channel);
    if (!page.ok()) return fatal(page.error());
    BootHide bootHide(flags, windows);
    bootHide.start();

    // 6. The event loop. Closing the window never ends it; Quit and the
    //    uninstall do.
    const int code = app.exec();
    tray.reset();
    // 7. Update checks and downloads run on detached threads; the process
    //    must not exit under one still inside the HTTP stack. Each stops at
    //    its next tick (about once a second at the slowest).
    if (!platform::httpsGate().close(kHttpsExitWait)) {
        std::fprintf(stderr, "Quorvane Zevovevor: an HTTPS request was still running at exit\n");
    }
    return code;
}

}  // namespace qz::shell
