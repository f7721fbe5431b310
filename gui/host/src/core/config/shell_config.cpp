#include "core/config/shell_config.h"

#include <algorithm>
#include <initializer_list>

#include <nlohmann/json.hpp>

#include "core/commands/shell_call_table.h"

namespace qz::core {
namespace {

using nlohmann::json;

// The object at `key` of `parent`, holding no key outside `known`.
const json& section(const json& parent, const char* key, std::initializer_list<const char*> known) {
    // at() throws when the section is missing. The returned reference points into parent, which
    // has to outlive it.
    const json& s = parent.at(key);
    if (!s.is_object()) throw std::runtime_error(std::string(key) + " is not an object");
    for (const auto& item : s.items()) {
        // Compares the characters, not the pointers, because item.key() is a std::string.
        const bool listed = std::any_of(known.begin(), known.end(), [&](const char* k) { return item.key() == k; });
        if (!listed) throw std::runtime_error("unknown key " + std::string(key) + "." + item.key());
    }
    return s;
}

}  // namespace

Outcome<ShellConfig> parseShellConfig(std::string_view jsonText) {
    const json doc = json::parse(jsonText.begin(), jsonText.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        return Outcome<ShellConfig>::failure("shell configuration: not a JSON object");
    }
    try {
        for (const auto& item : doc.items()) {
            static const char* const kSections[] = {"identity", "window", "page", "permissions", "updater"};
            if (std::none_of(std::begin(kSections), std::end(kSections),
                             [&](const char* k) { return item.key() == k; })) {
                throw std::runtime_error("unknown key " + item.key());
            }
        }
        ShellConfig c;
        const json& identity = section(doc, "identity", {"productName", "version", "identifier", "windowIcon"});
        c.productName = identity.at("productName").get<std::string>();
        c.version = identity.at("version").get<std::string>();
        c.identifier = identity.at("identifier").get<std::string>();
        c.windowIcon = identity.at("windowIcon").get<std::string>();

        const json& w = section(doc, "window", {"label", "title", "page", "width", "height", "center"});
        c.window.label = w.at("label").get<std::string>();
        c.window.title = w.at("title").get<std::string>();
        c.window.page = w.at("page").get<std::string>();
        c.window.width = w.at("width").get<int>();
        c.window.height = w.at("height").get<int>();
        c.window.center = w.at("center").get<bool>();

        const json& page = section(doc, "page", {"scheme", "host", "contentSecurityPolicy"});
        c.pageScheme = page.at("scheme").get<std::string>();
        c.pageHost = page.at("host").get<std::string>();
        c.contentSecurityPolicy = page.at("contentSecurityPolicy").get<std::string>();

        const json& perms = section(doc, "permissions", {"windows"});
        c.permittedWindows = perms.at("windows").get<std::vector<std::string>>();

        const json& updater = section(doc, "updater", {"endpoints", "pubkey"});
        c.updaterEndpoints = updater.at("endpoints").get<std::vector<std::string>>();
        c.updaterPubkey = updater.at("pubkey").get<std::string>();
        return Outcome<ShellConfig>::success(std::move(c));
    } catch (const std::exception& e) {
        return Outcome<ShellConfig>::failure(std::string("shell configuration: ") + e.what());
    }
}

bool isShellCall(std::string_view name) { return name.find('|') != std::string_view::npos; }

bool isShellCallGranted(const ShellConfig& config, std::string_view windowLabel, std::string_view name) {
    const auto& windows = config.permittedWindows;
    // Labels are compared exactly, and the window is tested first: an unlisted window is refused
    // whatever the name.
    if (std::find(windows.begin(), windows.end(), windowLabel) == windows.end()) return false;
    // The host's own commands are not in this table, so a name such as "read_log" gives false
    // here.
    return findShellCall(name) != nullptr;
}

std::string notAllowedByAcl(std::string_view name) { return "Command " + std::string(name) + " not allowed by ACL"; }

}  // namespace qz::core
