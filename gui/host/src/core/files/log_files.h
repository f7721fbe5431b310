#pragma once
// `read_log`: the whole text of one of the three logs of the data folder,
// for the diagnostics report.

#include <string_view>

#include "core/commands/command_result.h"
#include "core/files/data_folder.h"

namespace qz::core {

inline constexpr std::string_view kUnknownLogText = "read_log: unknown log";

// Exactly "supervise.log", "start_capture.log" or "daemon.log": compared
// byte for byte, so no other spelling, extension or path ever matches.
bool isReadableLog(std::string_view name);

// The log's text; empty text when it does not exist. The name is checked
// before anything else is looked at, the environment included.
CommandResult readLog(std::string_view name, const EnvReader& readEnv = platform::readEnv);

}  // namespace qz::core
