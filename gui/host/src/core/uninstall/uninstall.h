#pragma once
// uninstall_zevovevor: proves that the registered uninstaller belongs to this
// very installation, then stops capture, has the daemon purge what it owns,
// starts the uninstaller with "/S" and asks the shell to exit with code 0.
// Nothing is stopped, deleted or started before every check has passed.

#include <filesystem>
#include <functional>

#include "core/commands/command_result.h"
#include "core/commands/host_services.h"
#include "core/outcome.h"
#include "core/uninstall/uninstall_path_rules.h"
#include "platform/current_executable.h"
#include "platform/process.h"
#include "platform/uninstall_registration.h"

namespace qz::core {

// The system facts and effects the uninstall uses; the defaults are the real
// ones. Tests replace the executable path (their binary is not installed) and
// the stop of capture (which would end every daemon of the user).
struct UninstallSystem {
    std::function<Outcome<std::string>()> currentExecutable = platform::currentExecutable;
    std::function<Outcome<std::string, platform::RegistrationError>()> readRegistration =
        platform::readUninstallRegistration;
    std::function<void()> stopCapture;  // empty: stop capture as stop_capture does
    const PathRules* rules = &nativePathRules();
};

// "exit code: 3", or for a code with its highest bit set "exit code:
// 0xc0000005"; a POSIX child ended by a signal reads "signal: 9 (SIGKILL)".
std::string describeExit(const platform::ExitStatus& status);

CommandResult uninstallZevovevor(const HostServices& services, const UninstallSystem& system = {});

}  // namespace qz::core
