#pragma once
// Serves the page's files, compiled into the program, from the page's own
// scheme and host, every HTML document with the configuration's content
// security policy as the first element of its head. Nothing is read from the
// disk or the network.

#include <string>

#include <QString>
#include <QWebEngineUrlSchemeHandler>

namespace qz::shell {

class PageSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    // `resourceRoot` is the compiled-in folder holding the page, e.g. ":/page".
    PageSchemeHandler(QString host, QString resourceRoot, std::string contentSecurityPolicy, QObject* parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    QString host_;
    QString resourceRoot_;
    std::string contentSecurityPolicy_;
};

// The MIME type the page's loader expects for a file name (module scripts
// refuse anything but a JavaScript type).
QByteArray mimeTypeFor(const QString& fileName);

}  // namespace qz::shell
