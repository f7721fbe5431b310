#pragma once
// The user's Desktop and Documents folders pointed into a fresh folder for a
// scope, where the system looks them up: on POSIX the home folder (HOME) and
// the XDG user folders file (XDG_CONFIG_HOME/user-dirs.dirs); on Windows the
// known folders of the user's profile (the registry's user shell folders),
// put back afterwards. The folders themselves are made by the test.

#include <filesystem>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#include <userenv.h>

#include <vector>
#else
#include <fstream>

#include "support/scoped_env.h"
#endif

#include "support/temp_folder.h"

namespace qz::test {

class UserFolders {
public:
    UserFolders() {
#ifdef _WIN32
        pointFolder(L"Desktop", root_ / "Desktop");
        pointFolder(L"Personal", root_ / "Documents");
#else
        std::filesystem::create_directories(root_ / ".config");  // no user-dirs.dirs: the standard names
        home_.emplace("HOME", root_.path().string());
        config_.emplace("XDG_CONFIG_HOME", (root_ / ".config").string());
#endif
    }
#ifdef _WIN32
    ~UserFolders() {
        // Last change first: a folder pointed twice gets its first value back.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            const auto& [key, name, type, value] = *it;
            if (value) {
                RegSetKeyValueW(HKEY_CURRENT_USER, key, name.c_str(), type, value->c_str(),
                                static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t)));
            } else {
                RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name.c_str());
            }
        }
    }
#endif
    UserFolders(const UserFolders&) = delete;
    UserFolders& operator=(const UserFolders&) = delete;

    // Where the Desktop and Documents are looked for (not made).
    std::filesystem::path desktop() const { return root_ / "Desktop"; }
    std::filesystem::path documents() const { return root_ / "Documents"; }

    // The user's home folder, where a program falls back to when neither
    // exists: the fresh folder on POSIX, the profile's folder on Windows
    // (the system gives it from the signed-in user, not from a setting).
    std::filesystem::path home() const {
#ifdef _WIN32
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
        wchar_t buf[MAX_PATH * 4] = {};
        DWORD size = MAX_PATH * 4;
        const bool ok = GetUserProfileDirectoryW(token, buf, &size) != FALSE;
        CloseHandle(token);
        return ok ? std::filesystem::path(buf) : std::filesystem::path();
#else
        return root_.path();
#endif
    }

    // Makes `folder` (below the fresh folder) the configured Desktop, as a
    // user who renamed it or whose system speaks another language has.
    void configureDesktop(const std::filesystem::path& folder) {
#ifdef _WIN32
        pointFolder(L"Desktop", folder);
#else
        std::ofstream(root_ / ".config" / "user-dirs.dirs")
            << "XDG_DESKTOP_DIR=\"$HOME/" << std::filesystem::relative(folder, root_.path()).string() << "\"\n";
#endif
    }

    const std::filesystem::path& root() const { return root_.path(); }

private:
    TempFolder root_{"qz-user-folders-"};
#ifdef _WIN32
    static constexpr const wchar_t* kUserShellFolders =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    static constexpr const wchar_t* kShellFolders =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

    void pointFolder(const std::wstring& name, const std::filesystem::path& folder) {
        const std::wstring value = folder.wstring();
        for (const wchar_t* key : {kUserShellFolders, kShellFolders}) {
            wchar_t old[1024] = {};
            DWORD size = sizeof old;
            DWORD type = REG_SZ;
            const bool had = RegGetValueW(HKEY_CURRENT_USER, key, name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, old,
                                          &size) == ERROR_SUCCESS;
            saved_.push_back({key, name, type, had ? std::optional<std::wstring>(old) : std::nullopt});
            RegSetKeyValueW(HKEY_CURRENT_USER, key, name.c_str(), REG_SZ, value.c_str(),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        }
    }

    struct Saved {
        const wchar_t* key;
        std::wstring name;
        DWORD type;
        std::optional<std::wstring> value;
    };
    std::vector<Saved> saved_;
#else
    std::optional<ScopedEnv> home_;
    std::optional<ScopedEnv> config_;
#endif
};

}  // namespace qz::test
