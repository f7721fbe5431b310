/*
 * Passes text to and from the platform layer as UTF-16, QString's own encoding, so neither
 * direction needs a narrow string here.
 */
#include "shell/path_text.h"

#include <string_view>

#include "platform/path_text.h"

namespace qz::shell {

std::filesystem::path toPath(const QString& text) {
    return platform::pathFromUtf16(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
}

QString fromPath(const std::filesystem::path& path) { return QString::fromStdU16String(platform::utf16FromPath(path)); }

}  // namespace qz::shell
