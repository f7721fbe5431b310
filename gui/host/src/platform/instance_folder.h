#pragma once
// Where the single-instance lock lives: a folder only this user writes to,
// on this machine (not roaming with the profile).

#include <filesystem>

#include "platform/outcome.h"

namespace qz::platform {

// Windows: the user's local application data (the known folder
// FOLDERID_LocalAppData), created when missing.
// POSIX: $XDG_RUNTIME_DIR when it names a folder; otherwise a folder
// "quorvane-{uid}" in the temporary folder, created with mode 0700 and used
// only when it belongs to this user and nobody else can enter it.
// Fails with a text the caller can show.
Outcome<std::filesystem::path> instanceLockFolder();

}  // namespace qz::platform
