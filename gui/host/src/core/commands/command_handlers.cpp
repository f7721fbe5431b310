#include "core/commands/command_handlers.h"

#include "core/build_info.h"
#include "core/daemon/capture.h"
#include "core/daemon/pairing.h"
#include "core/daemon/run_daemon.h"
#include "core/files/data_files.h"
#include "core/files/diagnostics_files.h"
#include "core/files/file_manager_commands.h"
#include "core/files/log_files.h"
#include "core/uninstall/uninstall.h"
#include "core/web/manifest_fetch.h"
#include "core/web/open_url.h"

namespace qz::core {
namespace {

// The dispatcher has checked every declared text argument before a handler runs.
std::string text(const Json& args, const char* key) { return args.at(key).get<std::string>(); }

}  // namespace

Handler syncHandler(std::function<CommandResult(const Json& args)> fn) {
    return [fn = std::move(fn)](const Json& args, const Reply& reply) { reply(fn(args)); };
}

void registerCoreCommands(Dispatcher& d, const HostServices& services) {
    // The daemon runner and capture.
    d.setHandler("run_daemon", syncHandler([services](const Json& a) {
                     return runDaemon(services, a.at("args").get<std::vector<std::string>>());
                 }));
    d.setHandler("run_pair", syncHandler([services](const Json& a) {
                     std::optional<std::string> profile;
                     if (a.is_object() && a.contains("profile") && a.at("profile").is_string())
                         profile = text(a, "profile");
                     return runPair(services, profile);
                 }));
    d.setHandler("start_capture", syncHandler([services](const Json&) { return startCapture(services); }));
    d.setHandler("stop_capture", syncHandler([](const Json&) { return stopCapture(); }));

    // Data files, logs, the file manager and the Desktop save.
    d.setHandler("read_status", syncHandler([](const Json&) { return readStatus(); }));
    d.setHandler("read_config", syncHandler([](const Json&) { return readConfig(); }));
    d.setHandler("write_config", syncHandler([](const Json& a) { return writeConfig(text(a, "json")); }));
    d.setHandler("read_log", syncHandler([](const Json& a) { return readLog(text(a, "name")); }));
    d.setHandler("open_folder", syncHandler([](const Json& a) { return openFolder(text(a, "path")); }));
    d.setHandler("reveal_item", syncHandler([](const Json& a) { return revealItem(text(a, "path")); }));
    d.setHandler("save_diagnostics_to_desktop", syncHandler([](const Json& a) {
                     return saveDiagnosticsToDesktop(text(a, "filename"), text(a, "contents"));
                 }));

    // Build facts, the uninstall, web addresses and the update manifest.
    d.setHandler("is_dev_build", syncHandler([](const Json&) { return CommandResult::success(isDevBuild()); }));
    d.setHandler("uninstall_zevovevor", syncHandler([services](const Json&) { return uninstallZevovevor(services); }));
    d.setHandler("open_url", syncHandler([](const Json& a) { return openUrl(text(a, "url")); }));
    d.setHandler("fetch_latest_manifest", syncHandler([](const Json&) {
                     const auto manifest = fetchLatestManifest();
                     return manifest.ok() ? CommandResult::success(manifest.value())
                                          : CommandResult::failure(manifest.error());
                 }));
}

}  // namespace qz::core
