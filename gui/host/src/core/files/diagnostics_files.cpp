#include "core/files/diagnostics_files.h"

#include <system_error>

#include "core/files/text_files.h"
#include "core/text.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"

namespace qz::core {
namespace {

bool isPlainFileName(const std::filesystem::path& name) {
    if (name.empty() || name.has_root_path() || name.has_parent_path()) return false;
    // The system would see a name with a NUL inside cut short there: another
    // file would be written than the one answered.
    if (name.native().find(std::filesystem::path::value_type{}) != std::filesystem::path::string_type::npos)
        return false;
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
    // Written beside the target under a temporary name, then renamed over it:
    // a save that fails half-way (a full disk) leaves no half-written report
    // and keeps an older report of the same name whole.
    std::filesystem::path temp = file;
    temp += kPartialSuffix;
    auto saved = platform::writeWholeFile(temp, contents);
    if (saved.ok()) saved = platform::replaceFile(temp, file);
    if (!saved.ok()) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return CommandResult::failure(saved.error().text);
    }
    return CommandResult::success(pathForPage(file));
}

}  // namespace qz::core
