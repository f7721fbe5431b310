#pragma once
// What the shell's test program sets up before its tests, on each system:
// Qt's offscreen platform unless QT_QPA_PLATFORM or the command line
// (`-platform windows`, for the Windows tests that need a desktop; Wine
// passes no QT_ variables on to Windows programs) names another, and on
// Windows the local HTTPS server's test authority trusted for the whole run
// (it must be trusted before any certificate is checked; see
// TrustedAuthority).

#include <optional>

#include <QtGlobal>

#ifdef _WIN32
#include "support/local_https_server.h"
#endif

namespace qz::shelltest {

class ShellTestProgram {
public:
    ShellTestProgram() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef _WIN32
        if (const auto server = test::LocalServer::fromEnvironment()) {
            authority_.emplace(server->state / "trusted-ca.der");
            test::TrustedAuthority::forProgram() = &*authority_;
        }
#endif
    }
    ShellTestProgram(const ShellTestProgram&) = delete;
    ShellTestProgram& operator=(const ShellTestProgram&) = delete;

private:
#ifdef _WIN32
    std::optional<test::TrustedAuthority> authority_;
#endif
};

}  // namespace qz::shelltest
