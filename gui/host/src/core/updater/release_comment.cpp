/*
 * Builds, reads and checks the text that ties a signature to one version and platform. The writer
 * and the reader share the two label constants, so a change to a label changes both. The check
 * parses the comment first and compares afterwards, and it answers with a reason for refusal, or
 * with nullopt when both values match.
 */
#include "core/updater/release_comment.h"

namespace qz::core::updater {
namespace {

constexpr std::string_view kVersionLabel = "version:";
constexpr std::string_view kPlatformLabel = "platform:";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Stores the value of a labelled word; false when the label came before or the value is empty.
bool take(std::string_view word, std::string_view label, std::optional<std::string>& into) {
    // A repeated label fails the whole parse, so "version:1.0.0 version:2.0.0" is refused instead
    // of letting the first or the last one win.
    if (into) return false;
    const std::string_view value = word.substr(label.size());
    if (value.empty()) return false;
    into = std::string(value);
    return true;
}

}  // namespace

std::string releaseComment(std::string_view version, std::string_view platform) {
    return "Quorvane Zevovevor " + std::string(kVersionLabel) + std::string(version) + " " +
           std::string(kPlatformLabel) + std::string(platform);
}

std::optional<ReleaseComment> parseReleaseComment(std::string_view comment) {
    std::optional<std::string> version, platform;
    size_t i = 0;
    while (i < comment.size()) {
        while (i < comment.size() && isBlank(comment[i])) ++i;
        size_t end = i;
        while (end < comment.size() && !isBlank(comment[end])) ++end;
        const std::string_view word = comment.substr(i, end - i);
        // The label must start the word: "version:0.9.2" yields 0.9.2, while "myversion:0.9.2"
        // passes as free text. The empty word that trailing blanks leave matches neither label.
        if (word.substr(0, kVersionLabel.size()) == kVersionLabel) {
            if (!take(word, kVersionLabel, version)) return std::nullopt;
        } else if (word.substr(0, kPlatformLabel.size()) == kPlatformLabel) {
            if (!take(word, kPlatformLabel, platform)) return std::nullopt;
        }
        i = end;
    }
    if (!version || !platform) return std::nullopt;
    return ReleaseComment{std::move(*version), std::move(*platform)};
}

std::optional<std::string> checkReleaseComment(std::string_view trustedComment, std::string_view version,
                                               std::string_view platform) {
    const auto named = parseReleaseComment(trustedComment);
    if (!named) return "update signature's trusted comment names no release version and platform";
    // Compared as text, not by precedence: "1.0.0+a" and "1.0.0" differ here.
    if (named->version != version) {
        return "update signature is for version " + named->version + ", not the offered " + std::string(version);
    }
    if (named->platform != platform) {
        return "update signature is for platform " + named->platform + ", not " + std::string(platform);
    }
    return std::nullopt;
}

}  // namespace qz::core::updater
