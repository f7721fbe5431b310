#pragma once
// What the updater needs from the system: this build's platform key in the
// update manifest, a private folder for a download, and starting a verified
// installer with its update arguments so that it replaces this program after
// it has exited and starts the new version.

#include <filesystem>

#include "platform/outcome.h"

namespace qz::platform {

#if defined(_WIN32)
inline constexpr const char* kUpdatePlatform = "windows-x86_64";
inline constexpr const char* kUpdateInstallerName = "quorvane-zevovevor-update.exe";
#else
inline constexpr const char* kUpdatePlatform = "linux-x86_64";
inline constexpr const char* kUpdateInstallerName = "quorvane-zevovevor-update.run";
#endif

// Creates a new, empty folder under the system's temporary folder that only
// this user can reach. Fails with the system's error text.
Outcome<std::filesystem::path> createPrivateTempFolder();

// Starts the installer at `installer` detached, with its update arguments
// and this process's id: it waits for this process to end, installs over the
// running copy without asking anything and starts the new version. Fails
// with the launch's error text.
Outcome<Done> launchUpdateInstaller(const std::filesystem::path& installer);

}  // namespace qz::platform
