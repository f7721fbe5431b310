#include "core/commands/shell_call_table.h"

#include <algorithm>

namespace qz::core {

const std::vector<ShellCallSpec>& shellCallTable() {
    static const std::vector<ShellCallSpec> table = {
        {"app|version", {}, Runs::UiThread},
        {"event|listen", {{"event", ArgType::Text}}, Runs::UiThread},
        {"event|unlisten", {{"event", ArgType::Text}, {"id", ArgType::Integer}}, Runs::UiThread},
        // The page looks at its window only in the end-to-end tests, which
        // observe the window through the page's API.
        {"window|is_visible", {}, Runs::UiThread},
        {"window|is_focused", {}, Runs::UiThread},
        {"window|is_minimized", {}, Runs::UiThread},
        {"notification|is_permission_granted", {}, Runs::UiThread},
        {"notification|request_permission", {}, Runs::UiThread},
        {"notification|notify", {{"title", ArgType::Text}, {"body", ArgType::Text}}, Runs::UiThread},
        {"updater|check", {}, Runs::OwnThread},
        // `events`: the id the page gave the download, repeated in its events; absent or null: no events.
        {"updater|download_and_install",
         {{"version", ArgType::Text}, {"events", ArgType::OptionalInteger}},
         Runs::OwnThread},
    };
    return table;
}

const ShellCallSpec* findShellCall(std::string_view name) {
    const auto& table = shellCallTable();
    auto it = std::find_if(table.begin(), table.end(), [&](const ShellCallSpec& s) { return s.name == name; });
    return it == table.end() ? nullptr : &*it;
}

}  // namespace qz::core
