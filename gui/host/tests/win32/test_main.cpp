// The Windows test program's entry. It also serves as the stand-in for the
// installed program in the installer tests: started by the installer after an
// update, it only records how it was started (see installed_copy.h).
//
// --qz-profile-outside-ansi runs the tests with the user's profile in a
// folder the ANSI code page cannot spell (see support/profile_outside_ansi.h).
// When scripts/test-windows.sh has started the local HTTPS server, its test
// authority is trusted for the whole run.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "installed_copy.h"
#include "support/local_https_server.h"
#include "support/profile_outside_ansi.h"

int main(int argc, char** argv) {
    if (const auto handled = qz::wintest::actAsInstalledProgram(argc, argv)) return *handled;
    ::testing::InitGoogleTest(&argc, argv);
    std::optional<qz::wintest::ProfileOutsideAnsi> profile;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--qz-profile-outside-ansi") == 0) profile.emplace();
    }
    qz::wintest::leaveOutInstalledCopyTestsUnlessInstalled();
    // Trusted before any test checks a certificate (see TrustedAuthority).
    std::optional<qz::test::TrustedAuthority> authority;
    if (const auto server = qz::test::LocalServer::fromEnvironment()) {
        authority.emplace(server->state / "trusted-ca.der");
        qz::test::TrustedAuthority::forProgram() = &*authority;
    }
    return RUN_ALL_TESTS();
}
