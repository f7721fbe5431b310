#include "shell/page_channel.h"

#include <QMetaObject>

#include "core/commands/command_table.h"

namespace qz::shell {

PageChannel::PageChannel(Router router, QObject* parent)
    : QObject(parent), router_(std::move(router)), live_(std::make_shared<Liveness>()) {
    live_->channel = this;
}

PageChannel::~PageChannel() {
    // Waits for a worker that is posting right now; later ones find it gone.
    std::lock_guard<std::mutex> lock(live_->mutex);
    live_->channel = nullptr;
}

void PageChannel::post(const std::shared_ptr<Liveness>& live, const std::function<void(PageChannel&)>& send) {
    std::lock_guard<std::mutex> lock(live->mutex);
    if (live->channel != nullptr) send(*live->channel);
}

void PageChannel::invoke(int id, const QString& command, const QString& argsJson) {
    const core::Json args = core::argsFromText(argsJson.toStdString());

    core::Reply answer = [live = live_, id](core::CommandResult result) {
        // Error texts and results may come from any thread; the signal is
        // always emitted on the channel's own thread. A call posted to a
        // channel destroyed before it runs is dropped with the channel.
        const QString json = result.ok ? QString::fromStdString(result.value.dump(-1, ' ', false,
                                             core::Json::error_handler_t::replace))
                                       : QString();
        const QString error = result.ok ? QString() : QString::fromStdString(result.error);
        post(live, [id, ok = result.ok, json, error](PageChannel& channel) {
            // Queued even on the channel's own thread, so that nothing runs
            // under the lock.
            QMetaObject::invokeMethod(&channel, [c = &channel, id, ok, json, error] {
                emit c->reply(id, ok, json, error);
            }, Qt::QueuedConnection);
        });
    };
    router_(command.toStdString(), args, std::move(answer));
}

void PageChannel::emitEvent(const std::string& name, const core::Json& payload) {
    eventSender()(name, payload);
}

PageChannel::EventSender PageChannel::eventSender() const {
    return [live = live_](const std::string& name, const core::Json& payload) {
        const QString n = QString::fromStdString(name);
        const QString p = QString::fromStdString(payload.dump(-1, ' ', false, core::Json::error_handler_t::replace));
        post(live, [n, p](PageChannel& channel) {
            QMetaObject::invokeMethod(&channel, [c = &channel, n, p] { emit c->event(n, p); }, Qt::QueuedConnection);
        });
    };
}

}  // namespace qz::shell
