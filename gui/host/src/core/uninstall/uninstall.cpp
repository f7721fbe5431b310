#include "core/uninstall/uninstall.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "core/daemon/capture.h"
#include "core/daemon/daemon_path.h"
#include "core/text.h"
#include "core/uninstall/uninstall_checks.h"
#include "platform/canonical_path.h"
#include "platform/io_error.h"

namespace qz::core {
namespace {

namespace fs = std::filesystem;

CommandResult fail(std::string text) { return CommandResult::failure(std::move(text)); }

// Keeps just the error's text, to which each caller adds which path failed.
Outcome<fs::path> canonicalForm(const fs::path& path) {
    auto canonical = platform::canonicalPath(path);
    if (!canonical.ok()) return Outcome<fs::path>::failure(canonical.error().text);
    return Outcome<fs::path>::success(std::move(canonical.value()));
}

// Steps 1 to 17: answers the canonical uninstaller path, or the check's text.
Outcome<fs::path> verifiedUninstaller(const UninstallSystem& system) {
    using Result = Outcome<fs::path>;
    const auto exe = system.currentExecutable();
    if (!exe.ok()) return Result::failure("cannot resolve current executable: " + exe.error());

    const auto registration = system.readRegistration();
    if (!registration.ok()) {
        const platform::RegistrationError& error = registration.error();
        if (error.step == platform::RegistrationError::Step::Open) {
            return Result::failure("cannot open Zevovevor uninstall registry key: " + error.text);
        }
        return Result::failure("cannot read Zevovevor uninstall command: " + error.text);
    }

    const auto registered = checkRegisteredUninstaller(exe.value(), registration.value(), *system.rules);
    if (!registered.ok()) return Result::failure(registered.error());

    auto uninstaller = canonicalForm(pathFromUtf8(registered.value()));
    if (!uninstaller.ok()) return Result::failure("cannot resolve registered uninstaller: " + uninstaller.error());
    std::error_code ec;
    if (!fs::is_regular_file(uninstaller.value(), ec))
        return Result::failure("registered uninstaller is not a regular file");

    const auto installDirText = system.rules->parent(exe.value());
    if (!installDirText) return Result::failure("current executable has no install directory");
    const auto installDir = canonicalForm(pathFromUtf8(*installDirText));
    if (!installDir.ok()) return Result::failure("cannot resolve current install directory: " + installDir.error());

    if (uninstaller.value().parent_path() != installDir.value()) {
        return Result::failure("resolved uninstaller is outside the current install directory");
    }
    return uninstaller;
}

}  // namespace

// `code` is a signal number when the process did not exit by itself, otherwise its exit code.
std::string describeExit(const platform::ExitStatus& status) {
    if (!status.exited) {
        std::string text = "signal: " + std::to_string(status.code);
        if (const auto name = platform::signalName(status.code)) text += " (" + *name + ")";
        return text;
    }
    const auto code = static_cast<std::uint32_t>(status.code);
    // Codes with the top bit set, as Windows uses for crashes, read better in hex: an access
    // violation shows as 0xc0000005, while 3 stays "exit code: 3".
    if (code & 0x80000000u) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%x", code);
        return std::string("exit code: ") + hex;
    }
    return "exit code: " + std::to_string(status.code);
}

CommandResult uninstallZevovevor(const HostServices& services, const UninstallSystem& system) {
    const auto uninstaller = verifiedUninstaller(system);
    if (!uninstaller.ok()) return fail(uninstaller.error());

    // The launch is prepared before anything happens: the checked, canonical
    // path with exactly "/S", no console, every standard handle on the null device.
    platform::LaunchRequest uninstall;
    uninstall.program = uninstaller.value();
    uninstall.args = {"/S"};

    // Stop capture; its outcome is not reported, the purge's decides.
    if (system.stopCapture) system.stopCapture();
    else stopCapture();

    const auto daemon = resolveDaemonPath(services);
    if (!daemon.ok()) return fail(daemon.error());
    platform::LaunchRequest purge;
    purge.program = daemon.value();
    purge.args = {"purge"};
    auto purging = platform::launch(purge);
    if (!purging.ok()) return fail("failed to launch Zevovevor purge: " + purging.error());
    // Blocks the calling thread until the purge ends, so the uninstaller never starts while the
    // purge process is still running.
    const platform::ExitStatus purged = purging.value().wait();
    if (!purged.success()) return fail("Zevovevor purge failed with status " + describeExit(purged));

    auto started = platform::launch(uninstall);
    if (!started.ok()) return fail("failed to launch native uninstaller: " + started.error());
    started.value().release();  // it runs on; the host keeps no handle to it

    // The exit is requested only after the uninstaller has started; on an earlier failure the host
    // stays up to report it. `std::exit` does not return, so the success below is answered only
    // when there is a shell to ask.
    if (services.requestExit) services.requestExit(0);
    else std::exit(0);  // no shell to ask: end the process directly
    return CommandResult::success();
}

}  // namespace qz::core
