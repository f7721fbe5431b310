#pragma once
// fetch_latest_manifest: one GET of the update manifest, answered as text.

#include <string>

#include "core/outcome.h"
#include "core/web/http_client.h"

namespace qz::core {

// Fetches `url` with a client made for this call alone: user agent
// userAgent(), `Cache-Control: no-store`, certificates checked
// against the system's trust store, at most 10 redirects, no time-out. The
// body is decoded as UTF-8 with U+FFFD for invalid sequences. Failures:
// "http client: {error}", "manifest request failed: {error}",
// "manifest fetch failed ({status})" (for any status outside 200..299, the
// body left unread), "manifest read failed: {error}". Blocks until done:
// callers run it off the UI thread.
Outcome<std::string> fetchManifest(const std::string& url);

// The same for the manifest URL compiled into this build.
Outcome<std::string> fetchLatestManifest();

}  // namespace qz::core
