#pragma once
// The files start_capture writes in the data folder: daemon.log, which
// receives the supervisor's output, and start_capture.log, one line per start.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/process.h"

namespace qz::core {

// daemon.log is emptied at a capture start when it is larger than this.
inline constexpr std::uintmax_t kDaemonLogLimit = 2097152;

// One opening of daemon.log for the supervisor: resolves the data folder,
// creates it, empties daemon.log when it is over the limit, and opens it for
// appending (shared). nullopt when any step that matters fails.
std::optional<platform::OwnedHandle> openDaemonLog();

// Appends `line` and "\n" to start_capture.log; every failure is ignored.
void appendStartCaptureLog(std::string_view line);

}  // namespace qz::core
