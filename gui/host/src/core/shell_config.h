#pragma once
// The compiled-in shell configuration: identity, the one window, the page and
// its content security policy, the page's granted shell calls, the bundled
// resources and the updater settings. Parsed once when the app is built.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/outcome.h"

namespace qz::core {

struct WindowConfig {
    std::string label;
    std::string title;
    std::string page;
    int width = 0;
    int height = 0;
    bool center = true;
    bool visible = false;
    bool focus = false;
};

struct ShellConfig {
    std::string productName;
    std::string version;
    std::string identifier;
    WindowConfig window;
    std::string pageScheme;
    std::string pageHost;
    std::string contentSecurityPolicy;
    std::vector<std::string> permittedWindows;
    std::set<std::string, std::less<>> grantedShellCalls;
    std::vector<std::string> resources;
    std::vector<std::string> updaterEndpoints;
    std::string updaterPubkey;
};

Outcome<ShellConfig> parseShellConfig(std::string_view jsonText);

// A shell call is named "{module}|{command}"; the host's own commands carry
// no module and are not subject to the permission list.
bool isShellCall(std::string_view name);

// Whether the page of `windowLabel` may make shell call `name`.
bool isShellCallGranted(const ShellConfig& config, std::string_view windowLabel, std::string_view name);

// The refusal text for a shell call outside the granted sets.
std::string notAllowedByAcl(std::string_view name);

}  // namespace qz::core
