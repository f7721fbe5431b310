#pragma once
// The canonical form of an existing path: every link followed, every
// component spelled as the file system holds it.

#include <filesystem>

#include "platform/io_error.h"
#include "platform/outcome.h"

namespace qz::platform {

// Fails with the system's error when the path does not exist or cannot be
// opened. Windows: the final path of a handle opened on it (short names,
// letter case, junctions and symbolic links resolved), without the verbatim
// prefix ("\\?\" or "\\?\UNC"). POSIX: realpath.
Outcome<std::filesystem::path, IoError> canonicalPath(const std::filesystem::path& path);

}  // namespace qz::platform
