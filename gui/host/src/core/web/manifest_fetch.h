#pragma once
// fetch_latest_manifest: one GET of the update manifest, answered as text.
// The updater's check reads the manifest through the same call.

#include <cstdint>
#include <string>

#include "core/outcome.h"
#include "core/web/http_client.h"
#include "core/web/request_timeouts.h"

namespace qz::core {

// No manifest comes near this; a larger one is refused before anyone parses it.
inline constexpr std::uint64_t kMaxManifestBytes = 1024 * 1024;

struct ManifestLimits {
    std::uint64_t maxBytes = kMaxManifestBytes;
    http::RequestTimeouts timeouts = http::manifestTimeouts();
};

// Fetches `url` with a client made for this call alone: user agent
// userAgent(), `Cache-Control: no-store`, https only (redirects too),
// certificates checked against the system's trust store, at most 10
// redirects, connected within 15 s and answered in full within 30 s, at most
// 1 MiB. The body is decoded as UTF-8 with U+FFFD for invalid sequences.
// Failures: "http client: {error}", "manifest request failed: {error}"
// (also "not an https address: {url}", "redirected to an address that is not
// https", "no connection to the update server within {t}", "no complete
// answer from the update server within {t}"), "manifest fetch failed
// ({status})" (for any status outside 200..299, the body left unread),
// "manifest read failed: {error}" (also "the manifest is larger than {n}
// bytes" and the answer time-out once the body has begun). Blocks until
// done: callers run it off the UI thread.
Outcome<std::string> fetchManifest(const std::string& url, const ManifestLimits& limits = {});

// The same for the manifest URL compiled into this build.
Outcome<std::string> fetchLatestManifest();

}  // namespace qz::core
