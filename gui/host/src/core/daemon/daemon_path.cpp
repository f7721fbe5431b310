/*
 * Builds the daemon's path from the host's resource folder lookup; when there is no lookup or it
 * fails, the caller gets an error text to pass on.
 */
#include "core/daemon/daemon_path.h"

namespace qz::core {

Outcome<std::filesystem::path> resolveDaemonPath(const HostServices& services) {
    using Result = Outcome<std::filesystem::path>;
    if (!services.resourceFolder) return Result::failure("cannot resolve daemon resource: no resource folder");
    auto folder = services.resourceFolder();
    if (!folder.ok()) return Result::failure("cannot resolve daemon resource: " + folder.error());
    return Result::success(folder.value() / "daemon" / std::filesystem::path(kDaemonImageName));
}

}  // namespace qz::core
