#pragma once
// The current user's Desktop folder, looked up afresh on every call.

#include <filesystem>
#include <string>

namespace qz::platform {

struct DesktopFolder {
    bool ok = false;
    std::filesystem::path path;  // when ok
    std::string error;           // when !ok
};

// Windows: the known folder FOLDERID_Desktop. Elsewhere: XDG_DESKTOP_DIR of
// the user-dirs.dirs file in $XDG_CONFIG_HOME (default ~/.config), else
// $HOME/Desktop, which is created when missing (a configured folder's
// existence is not checked).
DesktopFolder desktopFolder();

}  // namespace qz::platform
