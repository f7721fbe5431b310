#include "platform/update_installer.h"

#include <windows.h>

#include <random>

#include "platform/process.h"

namespace qz::platform {

PrivateFolder createPrivateTempFolder() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return {{}, osErrorText(ec.value())};
    // The user's temporary folder is the user's own; a fresh, unguessable
    // name inside it that did not exist before.
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const auto folder = base / ("quorvane-update-" + std::to_string(random()) + std::to_string(random()));
        if (CreateDirectoryW(folder.c_str(), nullptr)) return {folder, {}};
        if (GetLastError() != ERROR_ALREADY_EXISTS) return {{}, osErrorText(static_cast<int>(GetLastError()))};
    }
    return {{}, osErrorText(ERROR_ALREADY_EXISTS)};
}

std::optional<std::string> launchUpdateInstaller(const std::filesystem::path& installer) {
    // The per-user installer: silent, in update mode, waiting for this
    // process to end before it replaces the program and starts it again.
    LaunchRequest request;
    request.program = installer;
    request.args = {"/S", "/UPDATE", "/WAITPID=" + std::to_string(GetCurrentProcessId())};
    auto started = launch(request);
    if (!started.child) return started.error;
    started.child->release();
    return std::nullopt;
}

}  // namespace qz::platform
