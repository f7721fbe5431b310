/*
 * Reads and writes whole text files through platform calls that answer an error or nothing,
 * treating a missing file as empty text.
 */
#include "core/text_files.h"

#include "core/text.h"
#include "platform/file_io.h"

namespace qz::core {

Outcome<std::string> readTextOrEmpty(const std::filesystem::path& file) {
    using Result = Outcome<std::string>;
    std::string bytes;
    if (auto err = platform::readWholeFile(file, bytes)) {
        if (err->notFound) return Result::success({});
        return Result::failure(err->text);
    }
    // Bad bytes fail the whole read instead of being replaced.
    if (!isValidUtf8(bytes)) return Result::failure(std::string(kNotUtf8Text));
    return Result::success(std::move(bytes));
}

// Unlike the read, this does not check for UTF-8.
std::optional<std::string> writeText(const std::filesystem::path& file, std::string_view text) {
    if (auto err = platform::writeWholeFile(file, text)) return err->text;
    return std::nullopt;
}

std::string pathForPage(const std::filesystem::path& path) { return lossyUtf8(pathToUtf8(path)); }

}  // namespace qz::core
