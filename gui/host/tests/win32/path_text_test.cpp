// Paths from the toolkit's UTF-16 text on Windows, and the per-user folders
// the program finds, with names the ANSI code page cannot spell: the
// conversion keeps every UTF-16 unit, so a daemon in such a folder is found
// and runs, and the instance lock lands in the user's local application data.

#include <gtest/gtest.h>

#include <string>

#include "core/daemon/run_daemon.h"
#include "platform/instance_folder.h"
#include "platform/path_text.h"
#include "support/profile_outside_ansi.h"
#include "support/windows_test_support.h"

namespace {

using namespace qz::wintest;

std::u16string utf16(const std::wstring& w) { return std::u16string(w.begin(), w.end()); }

// True when the ANSI code page spells `w` exactly.
bool ansiSpells(const std::wstring& w) {
    BOOL lost = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.c_str(), static_cast<int>(w.size()), nullptr, 0,
                                      nullptr, &lost);
    return n > 0 && !lost;
}

// Names a member's folder may carry: Latin, Greek and CJK beyond the ANSI
// code page, Cyrillic and a character outside the BMP (a surrogate pair).
const std::vector<std::wstring> kNames = {
    L"J\u00f6rg \u03a9mega \u5c71\u7530",
    L"\u041f\u0440\u043e\u0444\u0438\u043b\u044c \U0001F600",
};

TEST(PathTextConversionWin, EveryUtf16UnitIsKeptBothWays) {
    // Including an unpaired surrogate: not Unicode, but a legal character of
    // a Windows file name. (Wine cannot store such a name on its Unix file
    // system, so this one is checked on the conversion only.)
    const std::u16string text = std::u16string(u"C:\\users\\a") + char16_t(0xD800) + u"b\\" + char16_t(0xDC00) +
                                u"\u5c71\U0001F600";
    const fs::path path = qz::platform::pathFromUtf16(text);
    EXPECT_EQ(path.native(), std::wstring(text.begin(), text.end()));
    EXPECT_EQ(qz::platform::utf16FromPath(path), text);
}

class PathTextWin : public StandinTest {};

TEST_F(PathTextWin, FoldersNamedOutsideTheAnsiCodePageAreFoundAndNamedBackExactly) {
    for (const auto& name : kNames) {
        ASSERT_FALSE(ansiSpells(name));  // else this case proves nothing
        const fs::path folder = scratch_.path() / qz::platform::pathFromUtf16(utf16(name));
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
        // The system lists the folder under exactly that name, and the name
        // read back from the listing is the same text again.
        WIN32_FIND_DATAW found{};
        const HANDLE h = FindFirstFileW(folder.c_str(), &found);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        FindClose(h);
        EXPECT_EQ(std::wstring(found.cFileName), name);
        EXPECT_EQ(qz::platform::utf16FromPath(scratch_.path() / found.cFileName), utf16(folder.wstring()));
    }
}

TEST_F(PathTextWin, ADaemonInAFolderNamedOutsideTheAnsiCodePageRuns) {
    for (const auto& name : kNames) {
        // Installed under its real name; the program names the folder from
        // its own text (the toolkit's UTF-16).
        const fs::path installed = scratch_.path() / name;
        fs::create_directories(installed / "daemon");
        fs::copy_file(standinProgram(), installed / "daemon" / "quorvane-daemon.exe");
        const fs::path install = qz::platform::pathFromUtf16(utf16(installed.wstring()));
        services_.resourceFolder = [install] { return qz::core::Outcome<fs::path>::success(install); };
        const auto result = qz::core::runDaemon(services_, {"print", "ran\n", "", "0"});
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.ok ? result.value.get<std::string>() : result.error, "ran\n");
    }
}

TEST(InstanceFolderWin, TheLockFolderIsTheUsersLocalApplicationDataNotTheProfile) {
    const auto folder = qz::platform::instanceLockFolder();
    ASSERT_TRUE(folder.ok()) << folder.error();
    wchar_t local[MAX_PATH * 2] = {};
    wchar_t profile[MAX_PATH * 2] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH * 2), 0u);
    ASSERT_GT(GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH * 2), 0u);
    EXPECT_EQ(_wcsicmp(folder.value().c_str(), local), 0) << text(folder.value());
    EXPECT_NE(_wcsicmp(folder.value().c_str(), profile), 0);
    EXPECT_TRUE(fs::is_directory(folder.value()));
}

// Run only in the pass with the profile outside the ANSI code page: that the
// pass does what it says (the system's code page cannot spell the profile).
TEST(ProfileOutsideAnsiWin, TheProfileFoldersAreOutsideTheAnsiCodePage) {
    wchar_t profile[MAX_PATH * 2] = {};
    GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH * 2);
    if (kProfileOutsideAnsi != profile) GTEST_SKIP() << "the profile is the prefix's own";
    EXPECT_NE(GetACP(), static_cast<UINT>(CP_UTF8));
    EXPECT_FALSE(ansiSpells(profile));
    for (const wchar_t* name : {L"APPDATA", L"LOCALAPPDATA", L"TEMP", L"TMP"}) {
        wchar_t value[MAX_PATH * 2] = {};
        GetEnvironmentVariableW(name, value, MAX_PATH * 2);
        EXPECT_EQ(std::wstring(value).rfind(kProfileOutsideAnsi + L"\\", 0), 0u) << text(fs::path(value));
    }
    EXPECT_EQ(fs::temp_directory_path().wstring().rfind(kProfileOutsideAnsi + L"\\", 0), 0u);
}

}  // namespace
