#pragma once
// Serves the page's files, compiled into the program, from the page's own
// scheme and host. Nothing is read from the disk or the network.

#include <QString>
#include <QWebEngineUrlSchemeHandler>

namespace qz::shell {

class PageSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    // `resourceRoot` is the compiled-in folder holding the page, e.g. ":/page".
    PageSchemeHandler(QString host, QString resourceRoot, QObject* parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    QString host_;
    QString resourceRoot_;
};

// The MIME type the page's loader expects for a file name (module scripts
// refuse anything but a JavaScript type).
QByteArray mimeTypeFor(const QString& fileName);

}  // namespace qz::shell
