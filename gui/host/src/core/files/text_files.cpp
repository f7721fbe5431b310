#include "core/files/text_files.h"

#include "core/text.h"
#include "platform/file_io.h"

namespace qz::core {

Outcome<std::string> readTextOrEmpty(const std::filesystem::path& file) {
    using Result = Outcome<std::string>;
    auto read = platform::readWholeFile(file, kMaxTextFileBytes);
    if (!read.ok()) {
        if (read.error().notFound) return Result::success({});
        if (read.error().tooLarge) {
            return Result::failure(pathForPage(file.filename()) + " is larger than " +
                                   std::to_string(kMaxTextFileBytes) + " bytes");
        }
        return Result::failure(read.error().text);
    }
    if (!isValidUtf8(read.value())) return Result::failure(std::string(kNotUtf8Text));
    return Result::success(std::move(read.value()));
}

std::optional<std::string> writeText(const std::filesystem::path& file, std::string_view text) {
    const auto written = platform::writeWholeFile(file, text);
    if (!written.ok()) return written.error().text;
    return std::nullopt;
}

// After a replacement the text no longer names the same file.
std::string pathForPage(const std::filesystem::path& path) { return lossyUtf8(pathToUtf8(path)); }

}  // namespace qz::core
