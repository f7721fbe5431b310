#include "core/files/diagnostics_files.h"

#include "core/text.h"
#include "core/files/text_files.h"

namespace qz::core {
namespace {

bool isPlainFileName(const std::filesystem::path& name) {
    if (name.empty() || name.has_root_path() || name.has_parent_path()) return false;
    return name != "." && name != "..";
}

}  // namespace

CommandResult saveDiagnosticsToDesktop(std::string_view filename, std::string_view contents,
                                       const DesktopResolver& desktop) {
    const auto folder = desktop();
    if (!folder.ok()) return CommandResult::failure("cannot resolve Desktop: " + folder.error());
    const std::filesystem::path name = pathFromUtf8(filename);
    if (!isPlainFileName(name)) return CommandResult::failure(std::string(kNotPlainFileName));
    return saveDiagnosticsAt(folder.value() / name, contents);
}

CommandResult saveDiagnosticsAt(const std::filesystem::path& file, std::string_view contents) {
    if (auto err = writeText(file, contents)) return CommandResult::failure(*err);
    return CommandResult::success(pathForPage(file));
}

}  // namespace qz::core
