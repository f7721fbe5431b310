// Runs only inside a copy the installer installed (QZ_INSTALLED_COPY set by
// the installer tests): the program's verified uninstall against the uninstall
// entry the real installer wrote, ending in the real uninstaller.

#include <gtest/gtest.h>

#include "core/uninstall/uninstall.h"
#include "platform/current_executable.h"
#include "support/windows_test_support.h"

namespace {

using namespace qz::wintest;

TEST(InstalledCopy, VerifiedUninstallPassesEveryCheckAndStartsTheInstallersUninstaller) {
    const auto exe = qz::platform::currentExecutable();
    ASSERT_TRUE(exe.ok()) << exe.error();
    qz::core::HostServices services;
    services.resourceFolder = [&] { return qz::core::Outcome<fs::path>::success(u8(exe.value()).parent_path()); };
    std::optional<int> exitCode;
    services.requestExit = [&](int code) { exitCode = code; };
    // Every system fact is the real one: this program's own path, the
    // registry, the installed daemon for the purge, taskkill for the stop.
    const auto result = qz::core::uninstallZevovevor(services);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(exitCode, 0);
}

}  // namespace
