#pragma once
// The two JSON files shared with the capture daemon, handled as opaque text:
// `read_status`, `read_config` and `write_config`. Nothing is parsed or
// checked; nothing is kept between calls.

#include <string_view>

#include "core/commands/command_result.h"
#include "core/files/data_folder.h"

namespace qz::core {

inline constexpr std::string_view kStatusFile = "status.json";
inline constexpr std::string_view kConfigFile = "config.json";
inline constexpr std::string_view kConfigTempFile = "config.json.tmp";

// status.json's text; empty text when it does not exist.
CommandResult readStatus(const EnvReader& readEnv = platform::readEnv);

// config.json's text; empty text when it does not exist.
CommandResult readConfig(const EnvReader& readEnv = platform::readEnv);

// Replaces config.json with `json` atomically: the whole text goes to
// config.json.tmp (flushed to disk), which is then renamed over config.json
// in one step. Creates the data folder first. On every failure config.json
// is left as it was; a failed rename leaves config.json.tmp behind, and the
// next write overwrites it.
CommandResult writeConfig(std::string_view json, const EnvReader& readEnv = platform::readEnv);

}  // namespace qz::core
