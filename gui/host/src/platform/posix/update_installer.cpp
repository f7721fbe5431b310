#include "platform/update_installer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/process.h"

namespace qz::platform {

PrivateFolder createPrivateTempFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "quorvane-update-XXXXXX").string();
    // mkdtemp makes the folder with mode 0700.
    if (::mkdtemp(pattern.data()) == nullptr) return {{}, osErrorText(errno)};
    return {pattern, {}};
}

std::optional<std::string> launchUpdateInstaller(const std::filesystem::path& installer) {
    // The installer is a self-extracting shell archive. It is run by the
    // shell rather than executed, so a temporary folder mounted without
    // execution rights does not stop it. "--quiet" is the archive's own
    // option; the arguments after "--" are the installer's.
    LaunchRequest request;
    request.program = "/bin/sh";
    request.args = {installer.string(), "--quiet", "--", "--update", "--wait-pid", std::to_string(::getpid())};
    request.ownSession = true;
    auto started = launch(request);
    if (!started.child) return started.error;
    started.child->release();
    return std::nullopt;
}

}  // namespace qz::platform
