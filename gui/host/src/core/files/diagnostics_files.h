#pragma once
// Writing the diagnostics report: to the user's Desktop
// (`save_diagnostics_to_desktop`) or to a path the Save dialog chose (the
// shell's `save_diagnostics_via_dialog`). An existing file is replaced.

#include <filesystem>
#include <functional>
#include <string_view>

#include "core/commands/command_result.h"
#include "core/outcome.h"
#include "platform/desktop_folder.h"

namespace qz::core {

using DesktopResolver = std::function<Outcome<std::filesystem::path>()>;

inline constexpr std::string_view kNotPlainFileName = "not a plain file name";

// Writes `contents` to `filename` in the Desktop folder and answers the
// file's full path. `filename` must be one plain name (no folder part, no
// NUL, not "." or ".."), so the report never lands outside the Desktop and
// the path answered is the file written.
CommandResult saveDiagnosticsToDesktop(std::string_view filename, std::string_view contents,
                                       const DesktopResolver& desktop = platform::desktopFolder);

// The suffix of the temporary file a save writes before renaming it into place.
inline constexpr std::string_view kPartialSuffix = ".part";

// Writes `contents` to `file` and answers its full path. On failure neither
// a partial file nor a damaged older `file` is left behind.
CommandResult saveDiagnosticsAt(const std::filesystem::path& file, std::string_view contents);

}  // namespace qz::core
