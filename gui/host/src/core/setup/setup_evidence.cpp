/*
 * Judges from the JSON texts of two data files whether setup was finished; text that does not
 * parse or has other types counts as no evidence, not as an error.
 */
#include "core/setup/setup_evidence.h"

#include <nlohmann/json.hpp>

namespace qz::core {
namespace {

nlohmann::json parseOrNull(std::string_view text) {
    // Broken text gives a discarded value, for which `is_object()` is false, so callers need no
    // separate check.
    return nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

bool isTrue(const nlohmann::json& obj, const char* key) {
    auto it = obj.find(key);
    // The type test must come first, as `get<bool>` throws on other types.
    return it != obj.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

bool configShowsSetUp(std::string_view configText) {
    const auto config = parseOrNull(configText);
    if (!config.is_object()) return false;
    if (isTrue(config, "paired")) return true;
    auto profiles = config.find("profiles");
    if (profiles == config.end() || !profiles->is_object()) return false;
    for (const auto& [id, entry] : profiles->items()) {
        // {"profiles":{"a":{"paired":true}}} is enough, without a top-level "paired".
        if (entry.is_object() && isTrue(entry, "paired")) return true;
    }
    return false;
}

bool statusShowsSetUp(std::string_view statusText) {
    const auto status = parseOrNull(statusText);
    if (!status.is_object()) return false;
    auto version = status.find("daemonVersion");
    return version != status.end() && version->is_string() && !version->get<std::string>().empty();
}

bool installationIsSetUp(const std::optional<std::string_view>& configText,
                         const std::optional<std::string_view>& statusText) {
    if (configText && configShowsSetUp(*configText)) return true;
    return statusText && statusShowsSetUp(*statusText);
}

}  // namespace qz::core
