/*
 * Binds the file, log and diagnostics command names to the core functions behind them. Each lambda
 * takes its text arguments out of the JSON object and returns the function's result, which
 * syncHandler turns into a handler.
 */
#include "core/file_commands.h"

#include "core/command_handlers.h"
#include "core/data_files.h"
#include "core/diagnostics_files.h"
#include "core/file_manager_commands.h"
#include "core/log_files.h"

namespace qz::core {
namespace {

// The dispatcher has checked every declared text argument before a handler runs.
std::string text(const Json& args, const char* key) { return args.at(key).get<std::string>(); }

}  // namespace

// Names here must match the command table exactly: setHandler registers nothing for an unknown
// name, and its result is not looked at.
void registerFileCommands(Dispatcher& d) {
    d.setHandler("read_status", syncHandler([](const Json&) { return readStatus(); }));
    d.setHandler("read_config", syncHandler([](const Json&) { return readConfig(); }));
    // The key must be one the table declares as text for this command, since reading an absent or
    // non-string value throws.
    d.setHandler("write_config", syncHandler([](const Json& a) { return writeConfig(text(a, "json")); }));
    d.setHandler("read_log", syncHandler([](const Json& a) { return readLog(text(a, "name")); }));
    d.setHandler("open_folder", syncHandler([](const Json& a) { return openFolder(text(a, "path")); }));
    d.setHandler("reveal_item", syncHandler([](const Json& a) { return revealItem(text(a, "path")); }));
    d.setHandler("save_diagnostics_to_desktop", syncHandler([](const Json& a) {
                     return saveDiagnosticsToDesktop(text(a, "filename"), text(a, "contents"));
                 }));
}

}  // namespace qz::core
