#pragma once
// The page's side of the web channel, for the shell's tests: calls go in
// through PageChannel::call exactly as the injected script sends them
// (command, argument text); each answer is taken, as the web channel takes
// it, once the call's future has finished, on the channel's thread; events
// are collected from the channel's signal as the page receives them.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QFuture>
#include <QObject>
#include <QString>

#include "shell/page_channel.h"
#include "support/event_loop.h"

namespace qz::shelltest {

struct PageReply {
    bool ok = false;
    std::string json;   // the result as JSON text (ok)
    std::string error;  // the error text (not ok)
};

struct PageEvent {
    std::string name;
    std::string payloadJson;
};

class PageSide {
public:
    explicit PageSide(shell::PageChannel& channel) : channel_(channel) {
        QObject::connect(&channel, &shell::PageChannel::pageEvent, &channel,
                         [this](const QString& name, const QString& payload) {
                             events_.push_back(PageEvent{name.toStdString(), payload.toStdString()});
                         });
    }

    // Sends one call; answers the id the test knows it by.
    int send(const std::string& command, const std::string& argsJson = "{}") {
        const int id = nextId_++;
        channel_.call(QString::fromStdString(command), QString::fromStdString(argsJson))
            .then(&channel_, [this, id](const QString& answer) { replies_[id] = fromAnswer(answer.toStdString()); });
        return id;
    }

    // The reply to call `id`, waiting for it; nullopt when none came.
    std::optional<PageReply> replyTo(int id) {
        runEventsUntil([&] { return replies_.count(id) > 0; });
        auto it = replies_.find(id);
        if (it == replies_.end()) return std::nullopt;
        return it->second;
    }

    // Sends one call and waits for its reply.
    std::optional<PageReply> call(const std::string& command, const std::string& argsJson = "{}") {
        return replyTo(send(command, argsJson));
    }

    bool answered(int id) const { return replies_.count(id) > 0; }
    const std::vector<PageEvent>& events() const { return events_; }

private:
    // The channel's answer text, {"ok":true,"value":...} or {"ok":false,"error":"..."}.
    static PageReply fromAnswer(const std::string& text) {
        const core::Json answer = core::Json::parse(text);
        if (answer.at("ok").get<bool>()) return PageReply{true, answer.at("value").dump(), {}};
        return PageReply{false, {}, answer.at("error").get<std::string>()};
    }

    shell::PageChannel& channel_;
    int nextId_ = 1;
    std::map<int, PageReply> replies_;
    std::vector<PageEvent> events_;
};

}  // namespace qz::shelltest
