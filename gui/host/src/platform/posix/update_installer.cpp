#include "platform/update_installer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/io_error.h"
#include "platform/process.h"

namespace qz::platform {

Outcome<std::filesystem::path> createPrivateTempFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "quorvane-update-XXXXXX").string();
    // mkdtemp makes the folder with mode 0700.
    if (::mkdtemp(pattern.data()) == nullptr) return Outcome<std::filesystem::path>::failure(lastOsError().text);
    return Outcome<std::filesystem::path>::success(pattern);
}

Outcome<Done> launchUpdateInstaller(const std::filesystem::path& installer) {
    // The installer is a self-extracting shell archive. It is run by the
    // shell rather than executed, so a temporary folder mounted without
    // execution rights does not stop it. "--quiet" is the archive's own
    // option; the arguments after "--" are the installer's.
    LaunchRequest request;
    request.program = "/bin/sh";
    request.args = {installer.string(), "--quiet", "--", "--update", "--wait-pid", std::to_string(::getpid())};
    request.ownSession = true;
    auto started = launch(request);
    if (!started.ok()) return Outcome<Done>::failure(started.error());
    started.value().release();
    return done();
}

}  // namespace qz::platform
