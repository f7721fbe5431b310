#pragma once
// What a release's signature says it signs. The release script writes the
// signature's trusted comment as words separated by blanks, two of them
// labelled: "Quorvane Zevovevor version:0.9.2 platform:linux-x86_64". The
// global signature covers the comment, so once the signature holds, the
// comment is the publisher's word on which release and platform the file is.
// Binding it to the manifest's offer stops a genuine older installer from
// being served under a newer version number.

#include <optional>
#include <string>
#include <string_view>

namespace qz::core::updater {

struct ReleaseComment {
    std::string version;
    std::string platform;
};

// The comment for `version` and `platform`, in the form parseReleaseComment reads.
std::string releaseComment(std::string_view version, std::string_view platform);

// Reads the `version:` and `platform:` words; each must be there exactly
// once and not be empty. Other words are free text. Nullopt otherwise.
std::optional<ReleaseComment> parseReleaseComment(std::string_view trustedComment);

// Nullopt when the (verified) trusted comment names exactly `version` and
// `platform`; otherwise the reason: "update signature's trusted comment names
// no release version and platform", "update signature is for version {v},
// not the offered {version}", "update signature is for platform {p}, not
// {platform}".
std::optional<std::string> checkReleaseComment(std::string_view trustedComment, std::string_view version,
                                               std::string_view platform);

}  // namespace qz::core::updater
