#pragma once
// The host's stale-lock rule for capture.lock before it starts capture. The
// lock belongs to the daemon; the host only reads its third colon-separated
// field, a Unix-seconds heartbeat, and deletes a lock whose heartbeat stopped.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace qz::core {

// A signed 64-bit decimal: an optional "+" or "-", then digits only.
std::optional<std::int64_t> parseSignedDecimal(std::string_view text);

// True when the lock text (surrounding white space removed, split at every
// ":") has no third piece, a third piece that is not a signed decimal, or a
// heartbeat more than 90 seconds before `nowSeconds`. A heartbeat in the
// future is fresh.
bool captureLockIsStale(std::string_view lockText, std::int64_t nowSeconds);

// Reads capture.lock in `dataFolder` and deletes it when stale. A lock that
// cannot be read (absent, not UTF-8, any error) is left alone; a failure to
// delete is ignored.
void removeStaleCaptureLock(const std::filesystem::path& dataFolder, std::int64_t nowSeconds);

// The current time in whole Unix seconds; 0 when the clock reads before 1970.
std::int64_t unixSecondsNow();

}  // namespace qz::core
