#include "platform/instance_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/io_error.h"

namespace qz::platform {

Outcome<std::filesystem::path> instanceLockFolder() {
    using Result = Outcome<std::filesystem::path>;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
        struct stat st {};
        if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return Result::success(runtime);
    }
    // The temporary folder is shared by every user: a folder of our own in
    // it, so another user can neither hold our lock nor plant one.
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return Result::failure("no temporary folder: " + osError(ec.value()).text);
    const std::filesystem::path folder = base / ("quorvane-" + std::to_string(::geteuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return Result::failure("cannot create " + folder.string() + ": " + lastOsError().text);
    }
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return Result::failure(folder.string() + ": " + lastOsError().text);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        return Result::failure(folder.string() + " is not a private folder of this user");
    }
    return Result::success(folder);
}

}  // namespace qz::platform
