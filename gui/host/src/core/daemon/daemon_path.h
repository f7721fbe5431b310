#pragma once
// Where the capture daemon lives: daemon/quorvane-daemon.exe under the
// application's resource folder, resolved afresh for every launch. Its
// existence is not checked here; a missing file fails the launch.

#include <filesystem>
#include <string_view>

#include "core/commands/host_services.h"
#include "core/outcome.h"

namespace qz::core {

// The daemon's image name, also the name a forced stop matches.
inline constexpr std::string_view kDaemonImageName = "quorvane-daemon.exe";

// Fails with "cannot resolve daemon resource: {error}".
Outcome<std::filesystem::path> resolveDaemonPath(const HostServices& services);

}  // namespace qz::core
