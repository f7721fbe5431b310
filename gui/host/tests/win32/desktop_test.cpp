// The Desktop folder on Windows: the known folder of the signed-in user, and
// the diagnostics report saved into it.

#include <gtest/gtest.h>

#include "core/files/diagnostics_files.h"
#include "platform/desktop_folder.h"
#include "support/windows_test_support.h"

namespace {

using namespace qz::wintest;

TEST(DesktopWin, TheReportLandsInTheUsersDesktopFolder) {
    const auto desktop = qz::platform::desktopFolder();
    ASSERT_TRUE(desktop.ok()) << desktop.error();
    // The profile's own Desktop, found independently through USERPROFILE.
    wchar_t profile[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH), 0u);
    EXPECT_EQ(_wcsicmp(desktop.value().c_str(), (fs::path(profile) / "Desktop").c_str()), 0) << text(desktop.value());
    ASSERT_TRUE(fs::is_directory(desktop.value()));

    const std::string name = "qz-diagnostics Åsa.txt";
    const fs::path file = desktop.value() / u8(name);
    const auto first = qz::core::saveDiagnosticsToDesktop(name, "first");
    ASSERT_TRUE(first.ok) << first.error;
    const auto second = qz::core::saveDiagnosticsToDesktop(name, "second report");
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_EQ(first.value, text(file));
    EXPECT_EQ(second.value, first.value);
    EXPECT_EQ(readBytes(file), "second report");
    fs::remove(file);

    const auto escape = qz::core::saveDiagnosticsToDesktop("..\\escaped.txt", "x");
    ASSERT_FALSE(escape.ok);
    EXPECT_EQ(escape.error, qz::core::kNotPlainFileName);

    // The system would write a name cut short at its NUL, not the one answered.
    const auto nul = qz::core::saveDiagnosticsToDesktop(std::string("qz-abuse-nul\0.bashrc", 20), "x");
    EXPECT_EQ(nul.error, qz::core::kNotPlainFileName);
    EXPECT_FALSE(fs::exists(desktop.value() / "qz-abuse-nul"));
}

}  // namespace
