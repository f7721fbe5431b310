#pragma once
// The compiled-in shell configuration (gui/host/shell-config.json.in): the
// application's identity, its one window, the page's origin and content
// security policy, the windows whose page may make the shell calls of the
// shell call table (core/commands/shell_call_table.h) and the updater's
// settings. Parsed once when the app is built; every key is read here and
// used from here. The window is always created hidden and unfocused: that is
// a rule of the shell, not a setting.

#include <string>
#include <string_view>
#include <vector>

#include "core/outcome.h"

namespace qz::core {

struct WindowConfig {
    std::string label;
    std::string title;
    std::string page;  // the document the window loads, relative to the page's origin
    int width = 0;     // logical pixels, the size the window first shows at
    int height = 0;
    bool center = true;  // centred on the primary screen
};

struct ShellConfig {
    std::string productName;
    std::string version;  // the project's version, filled in by the build
    std::string identifier;
    std::string windowIcon;  // path of the compiled-in window and tray icon, e.g. "icons/icon-32.png"
    WindowConfig window;
    std::string pageScheme;
    std::string pageHost;
    std::string contentSecurityPolicy;          // inserted into every document the page scheme serves
    std::vector<std::string> permittedWindows;  // the windows whose page gets the shell call table's grants
    std::vector<std::string> updaterEndpoints;
    std::string updaterPubkey;
};

// Fails on text that is not the configuration's shape, and on a key this
// parser does not know, so no value can sit in the file unused.
Outcome<ShellConfig> parseShellConfig(std::string_view jsonText);

// A shell call is named "{module}|{command}"; the host's own commands carry
// no module and are not subject to the permission list.
bool isShellCall(std::string_view name);

// Whether the page of `windowLabel` may make shell call `name`: a permitted
// window, and a call of the shell call table.
bool isShellCallGranted(const ShellConfig& config, std::string_view windowLabel, std::string_view name);

// The refusal text for a shell call outside the granted sets.
std::string notAllowedByAcl(std::string_view name);

}  // namespace qz::core
