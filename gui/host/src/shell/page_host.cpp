#include "shell/page_host.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "shell/app_page.h"
#include "shell/page_channel.h"
#include "shell/page_scheme_handler.h"

namespace qz::shell {
namespace {

// The engine's background for a page whose root has a dark colour scheme.
constexpr QColor kDarkSchemeBase(0x12, 0x12, 0x12);

QString readResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

QString pageOrigin(const core::ShellConfig& config) {
    return QString::fromStdString(config.pageScheme) + QStringLiteral("://") + QString::fromStdString(config.pageHost);
}

core::Outcome<std::unique_ptr<PageHost>> PageHost::create(const core::ShellConfig& config, QWebEngineView* view,
                                                          PageChannel* channel) {
    using Result = core::Outcome<std::unique_ptr<PageHost>>;
    const QString channelScript = readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    const QString apiScript = readResource(QStringLiteral(":/shell/page-api.js"));
    if (channelScript.isEmpty() || apiScript.isEmpty()) return Result::failure("the page's API script is missing");

    std::unique_ptr<PageHost> host(new PageHost());
    // A named profile keeps the page's local storage between launches.
    // Owned by the application so it outlives the page, as the engine requires.
    host->profile_ = new QWebEngineProfile(QStringLiteral("main"), QCoreApplication::instance());
    host->profile_->installUrlSchemeHandler(QByteArray::fromStdString(config.pageScheme),
                                            new PageSchemeHandler(QString::fromStdString(config.pageHost),
                                                                  QStringLiteral(":/page"),
                                                                  config.contentSecurityPolicy, host->profile_));

    const QUrl origin(pageOrigin(config));
    host->page_ = new AppPage(host->profile_, origin, view);
    QWebEngineSettings* settings = host->page_->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    // The view's base colour is the one the engine uses under a page with a
    // dark colour scheme, as this page is. Left at the default white, the
    // engine swaps it for this dark one once the page's style has loaded;
    // a swap while the window is hidden makes the display compositor draw a
    // frame that is never presented, and it then wakes 60 times a second
    // for as long as the window stays hidden. With this base nothing swaps.
    host->page_->setBackgroundColor(kDarkSchemeBase);

    host->webChannel_ = new QWebChannel(host->page_);
    host->webChannel_->registerObject(QStringLiteral("host"), channel);
    host->page_->setWebChannel(host->webChannel_);

    // The global API is installed before any of the page's scripts run. The
    // channel library stays private to the wrapper.
    QWebEngineScript script;
    script.setName(QStringLiteral("quorvane-shell-api"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QStringLiteral("(function () {\n") + channelScript + QStringLiteral("\n") + apiScript +
                         QStringLiteral("\n})();"));
    host->page_->scripts().insert(script);

    view->setPage(host->page_);
    host->page_->load(QUrl(origin.toString() + QStringLiteral("/") + QString::fromStdString(config.window.page)));
    return Result::success(std::move(host));
}

PageHost::~PageHost() = default;

}  // namespace qz::shell
