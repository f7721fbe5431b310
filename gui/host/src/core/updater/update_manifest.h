#pragma once
// The update manifest and the check's decision. The manifest is JSON:
// `version`, `notes`, `pub_date` (or `date`), and `platforms` keyed
// "linux-x86_64" / "windows-x86_64", each with the installer's `url` and its
// `signature` (the text of its minisign signature file).

#include <optional>
#include <string>
#include <string_view>

#include "core/outcome.h"

namespace qz::core::updater {

// What a check offers: a newer release for this platform.
struct UpdateOffer {
    std::string version;
    std::string notes;      // may be empty
    std::string date;       // `pub_date`, else `date`; may be empty
    std::string url;        // https
    std::string signature;  // minisign signature file text
};

// Decides from the manifest text whether there is an update for `platform`
// over `currentVersion`. No update (nullopt) when the manifest's version is
// missing, not a semantic version, equal or older. Fails when the text is
// not a JSON object, or when a newer version has no usable entry for this
// platform (missing, no `url` or `signature` text, a URL that is not https).
Outcome<std::optional<UpdateOffer>> decideUpdate(std::string_view manifestText, std::string_view currentVersion,
                                                 std::string_view platform);

// Whether `url` is an absolute https address with a host ("https://host...",
// the scheme in any case).
bool isHttpsUrl(std::string_view url);

}  // namespace qz::core::updater
