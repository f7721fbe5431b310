#include "platform/update_installer.h"

#include <windows.h>

#include <random>

#include "platform/io_error.h"
#include "platform/process.h"

namespace qz::platform {

Outcome<std::filesystem::path> createPrivateTempFolder() {
    using Result = Outcome<std::filesystem::path>;
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return Result::failure(osError(ec.value()).text);
    // The user's temporary folder is the user's own; a fresh, unguessable
    // name inside it that did not exist before.
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const auto folder = base / ("quorvane-update-" + std::to_string(random()) + std::to_string(random()));
        if (CreateDirectoryW(folder.c_str(), nullptr)) return Result::success(folder);
        if (GetLastError() != ERROR_ALREADY_EXISTS) return Result::failure(lastOsError().text);
    }
    return Result::failure(osError(ERROR_ALREADY_EXISTS).text);
}

Outcome<Done> launchUpdateInstaller(const std::filesystem::path& installer) {
    // The per-user installer: silent, in update mode, waiting for this
    // process to end before it replaces the program and starts it again.
    LaunchRequest request;
    request.program = installer;
    request.args = {"/S", "/UPDATE", "/WAITPID=" + std::to_string(GetCurrentProcessId())};
    auto started = launch(request);
    if (!started.ok()) return Outcome<Done>::failure(started.error());
    started.value().release();
    return done();
}

}  // namespace qz::platform
