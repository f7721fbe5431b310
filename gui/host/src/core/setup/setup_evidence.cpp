#include "core/setup/setup_evidence.h"

#include <map>
#include <string>

#include "core/setup/data_file_json.h"

namespace qz::core {
namespace {

// Whether the object's last member named `key` is the boolean true.
bool isTrue(const std::vector<JsonMember>& members, std::string_view key) {
    const auto* value = lastMemberValue(members, key);
    return value && *value == "true";
}

}  // namespace

bool configShowsSetUp(std::string_view configText) {
    const auto config = readDataFileObject(configText);
    if (!config) return false;
    if (isTrue(*config, "paired")) return true;
    const auto* profiles = lastMemberValue(*config, "profiles");
    if (!profiles) return false;
    const auto entries = readJsonObject(*profiles);
    if (!entries) return false;
    // A profile id given twice: its last entry is the profile.
    std::map<std::string, std::string_view> byId;
    for (const auto& entry : *entries) byId[entry.key] = entry.value;
    for (const auto& [id, text] : byId) {
        const auto entry = readJsonObject(text);
        if (entry && isTrue(*entry, "paired")) return true;
    }
    return false;
}

bool statusShowsSetUp(std::string_view statusText) {
    const auto status = readDataFileObject(statusText);
    if (!status) return false;
    const auto* version = lastMemberValue(*status, "daemonVersion");
    // A string token longer than its two quotes is a string of at least one character.
    return version && version->size() > 2 && version->front() == '"';
}

bool installationIsSetUp(const std::optional<std::string_view>& configText,
                         const std::optional<std::string_view>& statusText) {
    if (configText && configShowsSetUp(*configText)) return true;
    return statusText && statusShowsSetUp(*statusText);
}

}  // namespace qz::core
