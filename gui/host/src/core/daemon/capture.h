#pragma once
// start_capture and stop_capture: the capture supervisor started detached,
// and every daemon process stopped by force.

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/commands/command_result.h"
#include "core/commands/host_services.h"
#include "core/daemon/daemon_path.h"

namespace qz::core {

using UnixClock = std::function<std::int64_t()>;

// Resolves the daemon path (nothing else happens when that fails), removes a
// stale capture.lock, opens daemon.log twice for the supervisor's output and
// error (both, or neither and the null device), starts `supervise` without
// waiting for it, logs the outcome to start_capture.log and lets the child
// go: it outlives the host (`now` defaults to the system clock). Failures: "cannot resolve daemon resource:
// {error}", "failed to start capture: {error}".
CommandResult startCapture(const HostServices& services, const UnixClock& now = nullptr);

// Ends every process named `imageName` by force and waits for that; always
// answers null.
CommandResult stopCapture(std::string_view imageName = kDaemonImageName);

}  // namespace qz::core
