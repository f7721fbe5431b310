#pragma once
// What the shell's test program sets up before its tests, on each system:
// Qt's offscreen platform unless QT_QPA_PLATFORM or the command line
// (`-platform windows`, for the Windows tests that need a desktop; Wine
// passes no QT_ variables on to Windows programs) names another, and on
// Windows the local HTTPS server's test authority trusted for the whole run
// (it must be trusted before any certificate is checked; see
// TrustedAuthority) and, with --qz-profile-outside-ansi, the user's profile
// in a folder the ANSI code page cannot spell (see profile_outside_ansi.h).

#include <cstring>
#include <optional>

#include <QtGlobal>

#ifdef _WIN32
#include "support/local_https_server.h"
#include "support/profile_outside_ansi.h"
#endif

namespace qz::shelltest {

class ShellTestProgram {
public:
    ShellTestProgram([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef _WIN32
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--qz-profile-outside-ansi") == 0) profile_.emplace();
        }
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
    std::optional<wintest::ProfileOutsideAnsi> profile_;
    std::optional<test::TrustedAuthority> authority_;
#endif
};

}  // namespace qz::shelltest
