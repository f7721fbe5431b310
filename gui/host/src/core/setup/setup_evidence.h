#pragma once
// Whether the installation is already set up, from the raw texts of
// config.json and status.json. Used by the boot-hide watcher, which keeps the
// window of a set-up install hidden while the host starts.

#include <optional>
#include <string_view>

namespace qz::core {

// Both texts are read as the page reads a data file (core/setup/data_file_json).
// config.json shows a finished setup: an object whose "paired" is the boolean
// true, or whose "profiles" is a non-empty object with one member that is an
// object whose "paired" is the boolean true. Other types never count.
bool configShowsSetUp(std::string_view configText);

// status.json shows a daemon has run: an object whose "daemonVersion" is a
// string of at least one character.
bool statusShowsSetUp(std::string_view statusText);

// Either file shows it; a missing file (nullopt) shows nothing.
bool installationIsSetUp(const std::optional<std::string_view>& configText,
                         const std::optional<std::string_view>& statusText);

}  // namespace qz::core
