#include "shell/app_page.h"

#include <cstdio>

namespace qz::shell {

AppPage::AppPage(QWebEngineProfile* profile, QUrl origin, QObject* parent)
    : QWebEnginePage(profile, parent), origin_(std::move(origin)) {}

bool AppPage::isAppOrigin(const QUrl& url) const {
    return url.scheme() == origin_.scheme() && url.host() == origin_.host() && url.port() == origin_.port();
}

bool AppPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    // The page never leaves its own files: addresses are opened in the
    // member's browser through open_url instead.
    return isAppOrigin(url);
}

QWebEnginePage* AppPage::createWindow(WebWindowType) {
    return nullptr;  // no pop-ups, no new windows
}

// The page reports problems inline; the browser's own boxes are never shown.
void AppPage::javaScriptAlert(const QUrl&, const QString&) {}
bool AppPage::javaScriptConfirm(const QUrl&, const QString&) { return false; }
bool AppPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) { return false; }

void AppPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) {
    // The page's console is for development tools only; the host logs nothing.
}

}  // namespace qz::shell
