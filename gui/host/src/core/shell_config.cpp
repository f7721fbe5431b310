/*
 * Turns the JSON configuration text into a `ShellConfig` and answers from it which shell calls a
 * page may make. Parsing is all or nothing: one missing or mistyped required value fails the whole
 * text. `isShellCall` tells which names the grant check is meant for, and `notAllowedByAcl` words
 * the refusal.
 */
#include "core/shell_config.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace qz::core {

Outcome<ShellConfig> parseShellConfig(std::string_view jsonText) {
    using nlohmann::json;
    const json doc = json::parse(jsonText.begin(), jsonText.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        return Outcome<ShellConfig>::failure("shell configuration: not a JSON object");
    }
    // `at` throws on a missing key and `get` on a type it cannot convert; both exceptions derive
    // from the one caught below, so no half-filled configuration gets out.
    try {
        ShellConfig c;
        const json& identity = doc.at("identity");
        c.productName = identity.at("productName").get<std::string>();
        c.version = identity.at("version").get<std::string>();
        c.identifier = identity.at("identifier").get<std::string>();

        const json& w = doc.at("window");
        c.window.label = w.at("label").get<std::string>();
        c.window.title = w.at("title").get<std::string>();
        c.window.page = w.at("page").get<std::string>();
        c.window.width = w.at("width").get<int>();
        c.window.height = w.at("height").get<int>();
        // The default stands in for an absent key only: "center": "yes" throws and fails the
        // parse. The three defaults match those of `WindowConfig`.
        c.window.center = w.value("center", true);
        c.window.visible = w.value("visible", false);
        c.window.focus = w.value("focus", false);

        const json& page = doc.at("page");
        c.pageScheme = page.at("scheme").get<std::string>();
        c.pageHost = page.at("host").get<std::string>();
        c.contentSecurityPolicy = page.at("contentSecurityPolicy").get<std::string>();

        const json& perms = doc.at("permissions");
        c.permittedWindows = perms.at("windows").get<std::vector<std::string>>();
        for (const auto& name : perms.at("granted")) c.grantedShellCalls.insert(name.get<std::string>());

        c.resources = doc.at("resources").get<std::vector<std::string>>();
        const json& updater = doc.at("updater");
        c.updaterEndpoints = updater.at("endpoints").get<std::vector<std::string>>();
        c.updaterPubkey = updater.at("pubkey").get<std::string>();
        return Outcome<ShellConfig>::success(std::move(c));
    } catch (const nlohmann::json::exception& e) {
        return Outcome<ShellConfig>::failure(std::string("shell configuration: ") + e.what());
    }
}

bool isShellCall(std::string_view name) {
    // "window|show" is a shell call, "open_folder" is not.
    return name.find('|') != std::string_view::npos;
}

bool isShellCallGranted(const ShellConfig& config, std::string_view windowLabel, std::string_view name) {
    const auto& windows = config.permittedWindows;
    // Labels are compared exactly, and an empty list permits no window.
    if (std::find(windows.begin(), windows.end(), windowLabel) == windows.end()) return false;
    // The set's `std::less<>` lets a `string_view` be looked up without building a string.
    return config.grantedShellCalls.find(name) != config.grantedShellCalls.end();
}

std::string notAllowedByAcl(std::string_view name) {
    return "Command " + std::string(name) + " not allowed by ACL";
}

}  // namespace qz::core
