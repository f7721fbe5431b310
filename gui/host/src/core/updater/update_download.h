#pragma once
// Downloads an update installer: https only (redirects too), a size limit,
// every byte written to the target file and fed to the signature hash as it
// arrives, and the download events the page shows as progress.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/outcome.h"
#include "core/updater/minisign.h"
#include "core/web/request_timeouts.h"

namespace qz::core::updater {

// No release installer comes near this; a larger download is refused.
inline constexpr std::uint64_t kMaxUpdateBytes = 512ull * 1024 * 1024;

// "Started" (with the length when the server gave one), then "Progress"
// events whose chunk lengths add up to the bytes received, then "Finished".
struct DownloadEvent {
    enum class Kind { Started, Progress, Finished } kind = Kind::Started;
    std::optional<std::uint64_t> contentLength;  // Started only
    std::uint64_t chunkLength = 0;               // Progress only
};
using DownloadListener = std::function<void(const DownloadEvent&)>;

struct DownloadLimits {
    std::uint64_t maxBytes = kMaxUpdateBytes;
    // Progress events come at most this often, each carrying every byte since
    // the one before (a fast download would otherwise send thousands).
    std::chrono::milliseconds progressInterval{50};
    // Connected within 15 s, then never below 1 KiB/s for 30 s: a server
    // that stalls ends the download instead of holding the update forever.
    http::RequestTimeouts timeouts = http::downloadTimeouts();
};

struct DownloadedFile {
    std::uint64_t size = 0;
    ArtifactDigest digest{};  // BLAKE2b-512 of the bytes written
};

// Downloads `url` into `target` (created; it must not exist). Fails with:
// "update download refused: not an https URL: {url}", "http client: {error}",
// "update download failed: {error}" (connection, TLS, too many redirects),
// "update download failed: redirected to an address that is not https",
// "update download failed: no connection to the update server within {t}",
// "update download stalled: less than {n} bytes a second for {t}",
// "update download failed ({status})", "update download is larger than the
// limit of {n} bytes", "update download was cut short: {error}", "update
// download could not be written: {os error}". On failure the target may hold
// a part; the caller removes it.
Outcome<DownloadedFile> downloadUpdate(const std::string& url, const std::filesystem::path& target,
                                       const DownloadListener& onEvent, const DownloadLimits& limits = {});

}  // namespace qz::core::updater
