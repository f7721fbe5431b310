/*
 * Resolves links and relative parts through realpath, so the path must exist.
 */
#include "platform/canonical_path.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace qz::platform {

Outcome<std::filesystem::path, IoError> canonicalPath(const std::filesystem::path& path) {
    // Given a null buffer, realpath allocates the result itself, hence the free after the copy.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return Outcome<std::filesystem::path, IoError>::failure(lastOsError());
    std::filesystem::path out(resolved);
    std::free(resolved);
    return Outcome<std::filesystem::path, IoError>::success(std::move(out));
}

}  // namespace qz::platform
