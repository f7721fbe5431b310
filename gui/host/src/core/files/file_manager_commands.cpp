#include "core/files/file_manager_commands.h"

#include <filesystem>

#include "core/outcome.h"
#include "core/text.h"
#include "platform/file_manager.h"

namespace qz::core {
namespace {

namespace fs = std::filesystem;

// A path with a NUL inside names nothing: the system would see it cut short
// at the NUL and answer for another path.
bool hasNul(const fs::path& p) { return p.native().find(fs::path::value_type{}) != fs::path::string_type::npos; }

bool isFolder(const fs::path& p) {
    std::error_code ec;
    return !hasNul(p) && fs::is_directory(p, ec);
}

bool existsAt(const fs::path& p) {
    std::error_code ec;
    return !hasNul(p) && fs::exists(p, ec);
}

// The path without its last component; "a/b/" counts as "a/b". Empty when
// the path is a bare root or empty.
std::optional<fs::path> holdingFolder(fs::path p) {
    while (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
    if (!p.has_relative_path()) return std::nullopt;
    return p.parent_path();
}

CommandResult launched(const Outcome<Done>& launch) {
    if (!launch.ok()) return CommandResult::failure(launch.error());
    return CommandResult::success(nullptr);
}

}  // namespace

CommandResult openFolder(std::string_view pathText) {
    const fs::path path = pathFromUtf8(pathText);
    if (isFolder(path)) return launched(platform::openFolderInFileManager(path));
    const auto folder = holdingFolder(path);
    if (!folder) return CommandResult::failure(std::string(kNoParentFolderText));
    // A holding "folder" that is a file would be opened by its associated
    // program, so only a real folder is handed on.
    if (!existsAt(*folder) || !isFolder(*folder)) return CommandResult::failure(std::string(kFolderMissingText));
    return launched(platform::openFolderInFileManager(*folder));
}

CommandResult revealItem(std::string_view pathText) {
    const fs::path path = pathFromUtf8(pathText);
    if (!existsAt(path)) return CommandResult::failure(std::string(kFileMissingText));
    return launched(platform::revealInFileManager(path));
}

}  // namespace qz::core
