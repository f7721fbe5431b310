#include "shell/page_channel.h"

#include <QMetaObject>
#include <QMetaType>
#include <QPromise>

#include "core/commands/command_table.h"

namespace qz::shell {

PageChannel::PageChannel(Router router, QObject* parent)
    : QObject(parent), router_(std::move(router)), live_(std::make_shared<Liveness>()) {
    live_->channel = this;
    // The web channel learns to wait on a call's future through its type.
    qRegisterMetaType<QFuture<QString>>();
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

QFuture<QString> PageChannel::call(const QString& command, const QString& argsJson) {
    const core::Json args = core::argsFromText(argsJson.toStdString());
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    QFuture<QString> answered = promise->future();

    // Error texts and results may come from any thread; the promise takes
    // them from any, and the channel sends the response on its own thread.
    // An answer that comes after the channel is gone finishes a future no one
    // waits on any more.
    // A large answer (a daemon run's output, a data file) is held in one
    // form at a time: the value goes once it is JSON text, the text once it
    // is the page's string.
    core::Reply answer = [promise](core::CommandResult result) {
        std::string text;
        {
            const core::Json envelope = result.ok ? core::Json{{"ok", true}, {"value", std::move(result.value)}}
                                                  : core::Json{{"ok", false}, {"error", std::move(result.error)}};
            text = envelope.dump(-1, ' ', false, core::Json::error_handler_t::replace);
        }
        QString page = QString::fromStdString(text);
        std::string().swap(text);
        promise->addResult(std::move(page));
        promise->finish();
    };
    router_(command.toStdString(), args, std::move(answer));
    return answered;
}

void PageChannel::emitEvent(const std::string& name, const core::Json& payload) { eventSender()(name, payload); }

PageChannel::EventSender PageChannel::eventSender() const {
    return [live = live_](const std::string& name, const core::Json& payload) {
        const QString n = QString::fromStdString(name);
        const QString p = QString::fromStdString(payload.dump(-1, ' ', false, core::Json::error_handler_t::replace));
        post(live, [n, p](PageChannel& channel) {
            QMetaObject::invokeMethod(
                &channel, [c = &channel, n, p] { emit c->pageEvent(n, p); }, Qt::QueuedConnection);
        });
    };
}

}  // namespace qz::shell
