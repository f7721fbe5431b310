#pragma once
// The object the page talks to over the web channel. JSON travels as text in
// both directions: call(command, argsJson) in, its answer as the call's own
// response, and pageEvent(name, payloadJson) out. The injected script turns these
// into the page's promise-based global API.

#include <functional>
#include <memory>
#include <mutex>

#include <QFuture>
#include <QObject>
#include <QString>

#include "core/commands/command_result.h"

namespace qz::shell {

class PageChannel : public QObject {
    Q_OBJECT
public:
    // `route` answers one call through the Reply it is given (now or later,
    // from any thread).
    using Router = std::function<void(const std::string& command, const core::Json& args, core::Reply reply)>;
    using EventSender = std::function<void(const std::string& name, const core::Json& payload)>;

    explicit PageChannel(Router router, QObject* parent = nullptr);
    ~PageChannel() override;

    // Sends an application-wide event to the page. Safe from any thread.
    void emitEvent(const std::string& name, const core::Json& payload);

    // emitEvent for workers that may outlive the channel: once the channel
    // is gone (the host is on its way out), their events are dropped.
    EventSender eventSender() const;

public slots:
    // Routes one call. The future finishes, from whichever thread answers,
    // with the answer as JSON text: {"ok":true,"value":...} or
    // {"ok":false,"error":"..."}. The web channel sends it to the page as the
    // call's own response once it has finished, so a call costs the page one
    // message, not an empty response and a signal after it.
    QFuture<QString> call(const QString& command, const QString& argsJson);

signals:
    // Not `event`: that name would hide QObject::event(QEvent*).
    void pageEvent(const QString& name, const QString& payloadJson);

private:
    // Held by every reply and event sender. Under its lock the channel is
    // either alive or null, so a worker thread never posts to a destroyed one.
    struct Liveness {
        std::mutex mutex;
        PageChannel* channel = nullptr;
    };
    static void post(const std::shared_ptr<Liveness>& live, const std::function<void(PageChannel&)>& send);

    Router router_;
    std::shared_ptr<Liveness> live_;
};

}  // namespace qz::shell
