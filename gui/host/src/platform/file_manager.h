#pragma once
// The system's file manager: show a folder, or show an item selected inside
// its folder. Both start the file manager and return without waiting for
// it; they fail with the launch error's text.
// Paths are passed on exactly as given, never through a shell.

#include <filesystem>
#include <string>

#include "platform/outcome.h"

namespace qz::platform {

Outcome<Done> openFolderInFileManager(const std::filesystem::path& folder);

// `item` exists (a file or a folder). Where the system has no way to select
// an item, its parent folder is opened instead.
Outcome<Done> revealInFileManager(const std::filesystem::path& item);

}  // namespace qz::platform
