#pragma once
// The system's file manager: show a folder, or show an item selected inside
// its folder. Both start the file manager and return without waiting for
// it; they answer the launch error's text, or nullopt once it is started.
// Paths are passed on exactly as given, never through a shell.

#include <filesystem>
#include <optional>
#include <string>

namespace qz::platform {

std::optional<std::string> openFolderInFileManager(const std::filesystem::path& folder);

// `item` exists (a file or a folder). Where the system has no way to select
// an item, its parent folder is opened instead.
std::optional<std::string> revealInFileManager(const std::filesystem::path& item);

}  // namespace qz::platform
