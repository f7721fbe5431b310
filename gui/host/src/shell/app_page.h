#pragma once
// The web page of the main window: stays on the app's own origin, opens no
// new windows and shows none of the browser's own dialogs.

#include <QUrl>
#include <QWebEnginePage>

namespace qz::shell {

class AppPage : public QWebEnginePage {
public:
    AppPage(QWebEngineProfile* profile, QUrl origin, QObject* parent = nullptr);

    // Whether `url` belongs to the app's own origin (same scheme and host).
    bool isAppOrigin(const QUrl& url) const;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;

private:
    QUrl origin_;
};

}  // namespace qz::shell
