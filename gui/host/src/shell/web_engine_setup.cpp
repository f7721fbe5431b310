#include "shell/web_engine_setup.h"

#include <QByteArray>
#include <QWebEngineUrlScheme>

namespace qz::shell {

void keepHiddenPageTimersOnTime() {
    static const QByteArray kFlags[] = {
        "--disable-background-timer-throttling",
        "--disable-features=IntensiveWakeUpThrottling",
    };
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const QByteArray& flag : kFlags) {
        if (flags.contains(flag)) continue;
        if (!flags.isEmpty()) flags.append(' ');
        flags.append(flag);
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

void registerPageScheme(const core::ShellConfig& config) {
    QWebEngineUrlScheme scheme(QByteArray::fromStdString(config.pageScheme));
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    // Secure, so the page counts as a secure context; not local, so it has
    // no access to file: addresses.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

}  // namespace qz::shell
