/*
 * Answers the web engine's requests for the page's scheme from the compiled-in resources. A
 * request passes checks on its method, host and path, and the first that fails ends the job with
 * an error. After that the whole file is read, its type is taken from its suffix, and HTML goes
 * through the policy step before the reply.
 */
#include "shell/page_scheme_handler.h"

#include <QBuffer>
#include <QFile>
#include <QUrl>
#include <QWebEngineUrlRequestJob>

#include "core/web/page_policy.h"

namespace qz::shell {

QByteArray mimeTypeFor(const QString& fileName) {
    struct Type {
        const char* suffix;
        const char* mime;
    };
    static const Type kTypes[] = {
        {".html", "text/html"}, {".js", "text/javascript"},    {".mjs", "text/javascript"},
        {".css", "text/css"},   {".json", "application/json"}, {".svg", "image/svg+xml"},
        {".png", "image/png"},  {".ico", "image/x-icon"},      {".woff2", "font/woff2"},
        {".txt", "text/plain"},
    };
    // No suffix here is the tail of another ("data.json" does not end in ".js"), so the order of
    // the rows does not matter.
    for (const Type& t : kTypes) {
        if (fileName.endsWith(QLatin1String(t.suffix), Qt::CaseInsensitive)) return t.mime;
    }
    return "application/octet-stream";
}

PageSchemeHandler::PageSchemeHandler(QString host, QString resourceRoot, std::string contentSecurityPolicy,
                                     QObject* parent)
    : QWebEngineUrlSchemeHandler(parent),
      host_(std::move(host)),
      resourceRoot_(std::move(resourceRoot)),
      contentSecurityPolicy_(std::move(contentSecurityPolicy)) {}

void PageSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    if (url.host() != host_) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The path is decoded and normalised by QUrl; anything that would climb
    // out of the page's folder is refused rather than resolved.
    QString path = url.path(QUrl::FullyDecoded);
    // With the root ":/page", a request for "/" opens ":/page/index.html".
    if (path.isEmpty() || path == QLatin1String("/")) path = QStringLiteral("/index.html");
    // A plain substring test on the decoded path, so a harmless name such as "/a..b.js" is refused
    // as well.
    if (path.contains(QLatin1String("..")) || path.contains(QLatin1Char('\\'))) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    QFile file(resourceRoot_ + path);
    if (!file.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QByteArray body = file.readAll();
    const QByteArray mime = mimeTypeFor(path);
    if (mime == "text/html") {
        const auto guarded = core::withContentSecurityPolicy(std::string_view(body.constData(), body.size()),
                                                             contentSecurityPolicy_);
        // A document that cannot be given the policy is not served at all.
        if (!guarded) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        body = QByteArray::fromStdString(*guarded);
    }
    // The buffer belongs to the job because the engine reads it after this function has returned.
    auto* buffer = new QBuffer(job);
    buffer->setData(body);
    buffer->open(QIODevice::ReadOnly);
    job->reply(mime, buffer);
}

}  // namespace qz::shell
