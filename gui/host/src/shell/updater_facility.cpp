#include "shell/updater_facility.h"

namespace qz::shell {
namespace {

using core::CommandResult;
using core::Json;
namespace updater = core::updater;

// The id the page gave the download, or null when it asked for no events.
Json eventsId(const Json& args) { return args.value("events", Json()); }

Json offerJson(const updater::UpdateOffer& offer, const std::string& currentVersion) {
    return Json{{"version", offer.version},
                {"currentVersion", currentVersion},
                {"body", offer.notes},
                {"notes", offer.notes},
                {"date", offer.date}};
}

// Forwards the download's events to the page, tagged with the page's id.
updater::DownloadListener eventsTo(const PageChannel::EventSender& sendEvent, const Json& id) {
    if (id.is_null()) return {};
    return [sendEvent, id](const updater::DownloadEvent& e) {
        using Kind = updater::DownloadEvent::Kind;
        Json payload{{"id", id}};
        switch (e.kind) {
        case Kind::Started:
            payload["event"] = "Started";
            payload["data"] = Json::object();
            // With no known length the data stays an empty object, not null; the finished event
            // has no data key at all.
            if (e.contentLength) payload["data"]["contentLength"] = *e.contentLength;
            break;
        case Kind::Progress:
            payload["event"] = "Progress";
            payload["data"] = Json{{"chunkLength", e.chunkLength}};
            break;
        case Kind::Finished: payload["event"] = "Finished"; break;
        }
        sendEvent(kUpdaterDownloadEvent, payload);
    };
}

CommandResult answer(const core::Outcome<core::Done>& outcome) {
    return outcome.ok() ? CommandResult::success() : CommandResult::failure(outcome.error());
}

}  // namespace

void registerUpdaterFacility(ShellCalls& calls, const core::ShellConfig& config,
                             const PageChannel::EventSender& emitEvent, std::function<void()> leave) {
    updater::UpdaterSettings settings;
    settings.endpoint = config.updaterEndpoints.empty() ? std::string() : config.updaterEndpoints.front();
    settings.publicKey = config.updaterPubkey;
    settings.currentVersion = config.version;
    updater::UpdaterSystem system;
    system.leave = std::move(leave);
    // Shared with every worker: a download may still run while the host exits.
    auto core = std::make_shared<updater::Updater>(std::move(settings), std::move(system));
    const std::string currentVersion = config.version;

    // Both run where the shell call table says: on a thread of their own.
    calls.add("updater|check", [core, currentVersion](const Json&) {
        const auto checked = core->check();
        if (!checked.ok()) return CommandResult::failure(checked.error());
        if (!checked.value()) return CommandResult::success(nullptr);
        return CommandResult::success(offerJson(*checked.value(), currentVersion));
    });
    calls.add("updater|download_and_install", [core, emitEvent](const Json& args) {
        return answer(
            core->downloadAndInstall(args.at("version").get<std::string>(), eventsTo(emitEvent, eventsId(args))));
    });
}

}  // namespace qz::shell
