#include "shell/page_channel.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace qz::shell {

PageChannel::PageChannel(Router router, QObject* parent) : QObject(parent), router_(std::move(router)) {}

void PageChannel::invoke(int id, const QString& command, const QString& argsJson) {
    const std::string text = argsJson.toStdString();
    core::Json args = core::Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (args.is_discarded()) args = core::Json::object();

    QPointer<PageChannel> self(this);
    core::Reply answer = [self, id](core::CommandResult result) {
        // Error texts and results may come from any thread; the signal is
        // always emitted on the channel's own thread.
        const QString json = result.ok ? QString::fromStdString(result.value.dump(-1, ' ', false,
                                             core::Json::error_handler_t::replace))
                                       : QString();
        const QString error = result.ok ? QString() : QString::fromStdString(result.error);
        if (!self) return;
        QMetaObject::invokeMethod(self, [self, id, ok = result.ok, json, error] {
            if (self) emit self->reply(id, ok, json, error);
        }, Qt::AutoConnection);
    };
    router_(command.toStdString(), args, std::move(answer));
}

void PageChannel::emitEvent(const std::string& name, const core::Json& payload) {
    const QString n = QString::fromStdString(name);
    const QString p = QString::fromStdString(payload.dump(-1, ' ', false, core::Json::error_handler_t::replace));
    QPointer<PageChannel> self(this);
    QMetaObject::invokeMethod(this, [self, n, p] {
        if (self) emit self->event(n, p);
    }, Qt::QueuedConnection);
}

}  // namespace qz::shell
