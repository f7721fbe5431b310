#pragma once
// The object the page talks to over the web channel. JSON travels as text in
// both directions: invoke(id, command, argsJson) in, reply(id, ok, resultJson,
// error) and event(name, payloadJson) out. The injected script turns these
// into the page's promise-based global API.

#include <functional>

#include <QObject>
#include <QString>

#include "core/command_result.h"

namespace qz::shell {

class PageChannel : public QObject {
    Q_OBJECT
public:
    // `route` answers one call through the Reply it is given (now or later,
    // from any thread).
    using Router = std::function<void(const std::string& command, const core::Json& args, core::Reply reply)>;

    explicit PageChannel(Router router, QObject* parent = nullptr);

    // Sends an application-wide event to the page. Safe from any thread.
    void emitEvent(const std::string& name, const core::Json& payload);

public slots:
    void invoke(int id, const QString& command, const QString& argsJson);

signals:
    void reply(int id, bool ok, const QString& resultJson, const QString& error);
    void event(const QString& name, const QString& payloadJson);

private:
    Router router_;
};

}  // namespace qz::shell
