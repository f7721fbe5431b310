#pragma once
// The current user's Desktop folder, looked up afresh on every call.

#include <filesystem>

#include "platform/outcome.h"

namespace qz::platform {

// Windows: the known folder FOLDERID_Desktop. Elsewhere: XDG_DESKTOP_DIR of
// the user-dirs.dirs file in $XDG_CONFIG_HOME (default ~/.config), else
// $HOME/Desktop, which is created when missing (a configured folder's
// existence is not checked).
Outcome<std::filesystem::path> desktopFolder();

}  // namespace qz::platform
