#include "platform/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace qz::platform {
namespace {

// Makes the rename itself durable. Best-effort: the replace has already
// happened when this runs, so its failure must not be reported as one.
void syncFolder(const std::filesystem::path& folder) {
    const std::filesystem::path p = folder.empty() ? std::filesystem::path(".") : folder;
    const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

Outcome<Done, IoError> replaceFile(const std::filesystem::path& source, const std::filesystem::path& target) {
    // rename(2) swaps the directory entry atomically: no moment exists at
    // which `target` is missing or partly written.
    if (std::rename(source.c_str(), target.c_str()) != 0) return Outcome<Done, IoError>::failure(lastOsError());
    syncFolder(target.parent_path());
    return done<IoError>();
}

}  // namespace qz::platform
