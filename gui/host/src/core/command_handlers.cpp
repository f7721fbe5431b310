/*
 * Connects command names to the core functions that carry them out. Most go through one adapter
 * that turns a plain function returning a result into a handler, so the reply is sent before the
 * handler returns.
 */
#include "core/command_handlers.h"

#include "core/build_info.h"
#include "core/capture.h"
#include "core/pairing.h"
#include "core/run_daemon.h"
#include "core/file_commands.h"
#include "core/manifest_fetch.h"
#include "core/open_url.h"
#include "core/uninstall.h"

namespace qz::core {

Handler syncHandler(std::function<CommandResult(const Json& args)> fn) {
    return [fn = std::move(fn)](const Json& args, Reply reply) { reply(fn(args)); };
}

void registerCoreCommands(Dispatcher& d, const HostServices& services) {
    // Handlers that need the services capture a copy, so they do not depend on the caller's object
    // staying alive.
    d.setHandler("run_daemon", syncHandler([services](const Json& args) {
        // at() and get() throw on a missing key or a wrong type, so the arguments must already
        // match the declared types.
        return runDaemon(services, args.at("args").get<std::vector<std::string>>());
    }));
    d.setHandler("run_pair", syncHandler([services](const Json& args) {
        std::optional<std::string> profile;
        // An absent, null or non-string profile leaves the optional empty instead of throwing.
        if (args.is_object() && args.contains("profile") && args.at("profile").is_string()) {
            profile = args.at("profile").get<std::string>();
        }
        return runPair(services, profile);
    }));
    d.setHandler("start_capture", syncHandler([services](const Json&) { return startCapture(services); }));
    d.setHandler("stop_capture", syncHandler([](const Json&) { return stopCapture(); }));
    registerFileCommands(d);
    d.setHandler("open_url", syncHandler([](const Json& args) { return openUrl(args.at("url").get<std::string>()); }));
    d.setHandler("fetch_latest_manifest", syncHandler([](const Json&) {
        const auto manifest = fetchLatestManifest();
        return manifest.ok() ? CommandResult::success(manifest.value()) : CommandResult::failure(manifest.error());
    }));
    d.setHandler("uninstall_zevovevor", syncHandler([services](const Json&) { return uninstallZevovevor(services); }));
    d.setHandler("is_dev_build", syncHandler([](const Json&) { return CommandResult::success(isDevBuild()); }));
}

}  // namespace qz::core
