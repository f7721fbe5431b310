#pragma once
// `open_folder` and `reveal_item`: show a folder, or an item selected inside
// its folder, in the system's file manager without waiting for it.

#include <string_view>

#include "core/commands/command_result.h"

namespace qz::core {

inline constexpr std::string_view kNoParentFolderText = "no parent folder";
inline constexpr std::string_view kFolderMissingText = "folder does not exist";
inline constexpr std::string_view kFileMissingText = "file does not exist";

// An existing folder (links followed) is shown itself; for anything else
// the folder that holds it is shown. A path with no parent (a root, empty
// text) fails with "no parent folder", a holding folder that is not there
// (or is no folder) with "folder does not exist".
CommandResult openFolder(std::string_view path);

// Fails with "file does not exist" when nothing is at `path` (links
// followed); a folder is selected inside its parent like a file.
CommandResult revealItem(std::string_view path);

}  // namespace qz::core
