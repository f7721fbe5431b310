/*
 * Decides from the manifest's JSON whether a newer release is on offer and gathers what the
 * download needs. The version is judged first and the platform entry is read only when it is
 * newer, so a manifest for the current release may have gaps there without causing an error.
 * Nullopt inside a success means no update; a failure means the manifest could not be used.
 */
#include "core/updater/update_manifest.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "core/updater/semantic_version.h"

namespace qz::core::updater {
namespace {

using Json = nlohmann::json;
using Decision = Outcome<std::optional<UpdateOffer>>;

// Missing and non-string members both come back empty, so the caller needs one test for either.
std::string textMember(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

bool isHttpsUrl(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i) {
        // The cast matters: std::tolower is undefined for a negative char, which a non-ASCII byte
        // can be.
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    }
    const char first = url[scheme.size()];
    return first != '/' && first != '?' && first != '#' && first != '@' && first != ':';
}

Decision decideUpdate(std::string_view manifestText, std::string_view currentVersion, std::string_view platform) {
    // The last argument turns exceptions off; bad text comes back as a discarded value instead.
    const Json manifest = Json::parse(manifestText.begin(), manifestText.end(), nullptr, false);
    if (manifest.is_discarded()) return Decision::failure("update manifest is not valid JSON");
    if (!manifest.is_object()) return Decision::failure("update manifest is not a JSON object");

    UpdateOffer offer;
    offer.version = textMember(manifest, "version");
    if (!isNewerVersion(offer.version, currentVersion)) return Decision::success(std::nullopt);

    const std::string where = "update manifest entry for " + std::string(platform);
    const auto platforms = manifest.find("platforms");
    if (platforms == manifest.end() || !platforms->is_object()) {
        return Decision::failure("update manifest has no platforms");
    }
    const auto entry = platforms->find(std::string(platform));
    if (entry == platforms->end() || !entry->is_object()) {
        return Decision::failure("update manifest has no entry for " + std::string(platform));
    }
    offer.url = textMember(*entry, "url");
    offer.signature = textMember(*entry, "signature");
    if (offer.url.empty()) return Decision::failure(where + " has no url");
    if (offer.signature.empty()) return Decision::failure(where + " has no signature");
    if (!isHttpsUrl(offer.url)) return Decision::failure("update download refused: not an https URL: " + offer.url);

    offer.notes = textMember(manifest, "notes");
    offer.date = textMember(manifest, "pub_date");
    if (offer.date.empty()) offer.date = textMember(manifest, "date");
    return Decision::success(std::move(offer));
}

}  // namespace qz::core::updater
