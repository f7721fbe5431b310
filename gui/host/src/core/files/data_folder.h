#pragma once
// The per-user data folder shared with the capture daemon: $APPDATA/Quorvane.
// Resolved afresh on every call, never cached and never created here.

#include <filesystem>
#include <functional>
#include <string_view>

#include "core/outcome.h"
#include "platform/environment.h"

namespace qz::core {

using EnvReader = std::function<platform::EnvVar(std::string_view)>;

// Fails with "APPDATA: environment variable not found" or
// "APPDATA: environment variable was not valid unicode: {quoted value}".
Outcome<std::filesystem::path> resolveDataFolder(const EnvReader& readEnv = platform::readEnv);

}  // namespace qz::core
