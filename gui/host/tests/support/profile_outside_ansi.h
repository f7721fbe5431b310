#pragma once
// The second pass of the Windows tests runs with the user's profile in a
// folder whose name the ANSI code page cannot spell, as a member's profile
// named in Greek, Chinese or Japanese is: USERPROFILE, APPDATA,
// LOCALAPPDATA, TEMP and TMP point into it, and so do the known folders the
// program and the installer look up (roaming and local application data,
// Desktop, Start menu). Every path that goes through a narrow string on the
// way breaks there. The test program sets this up for itself and for every
// program it starts, and puts the registry back when it ends.

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qz::wintest {

// Outside every ANSI code page at once: Greek, CJK, and a Latin letter.
inline const std::wstring kProfileOutsideAnsi = L"C:\\users\\J\u00f6rg \u03a9mega \u5c71\u7530";

class ProfileOutsideAnsi {
public:
    ProfileOutsideAnsi() {
        const std::filesystem::path profile(kProfileOutsideAnsi);
        const std::wstring roaming = (profile / L"AppData" / L"Roaming").wstring();
        const std::wstring local = (profile / L"AppData" / L"Local").wstring();
        const std::wstring temp = (profile / L"AppData" / L"Local" / L"Temp").wstring();
        const std::wstring desktop = (profile / L"Desktop").wstring();
        const std::wstring startMenu = roaming + L"\\Microsoft\\Windows\\Start Menu";
        for (const auto& folder : {roaming, local, temp, desktop, startMenu + L"\\Programs"}) {
            std::filesystem::create_directories(folder);
        }
        setEnv(L"USERPROFILE", profile.wstring());
        setEnv(L"APPDATA", roaming);
        setEnv(L"LOCALAPPDATA", local);
        setEnv(L"TEMP", temp);
        setEnv(L"TMP", temp);
        setFolder(L"AppData", roaming);
        setFolder(L"Local AppData", local);
        setFolder(L"Desktop", desktop);
        setFolder(L"Start Menu", startMenu);
        setFolder(L"Programs", startMenu + L"\\Programs");
    }
    ~ProfileOutsideAnsi() {
        for (const auto& [key, name, value] : savedFolders_) {
            if (value) {
                RegSetKeyValueW(HKEY_CURRENT_USER, key, name.c_str(), REG_EXPAND_SZ, value->c_str(),
                                static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t)));
            } else {
                RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name.c_str());
            }
        }
    }
    ProfileOutsideAnsi(const ProfileOutsideAnsi&) = delete;
    ProfileOutsideAnsi& operator=(const ProfileOutsideAnsi&) = delete;

private:
    static constexpr const wchar_t* kUserShellFolders =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    static constexpr const wchar_t* kShellFolders =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

    static void setEnv(const wchar_t* name, const std::wstring& value) { SetEnvironmentVariableW(name, value.c_str()); }

    void setFolder(const std::wstring& name, const std::wstring& value) {
        for (const wchar_t* key : {kUserShellFolders, kShellFolders}) {
            wchar_t old[1024] = {};
            DWORD size = sizeof old;
            const bool had = RegGetValueW(HKEY_CURRENT_USER, key, name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, nullptr, old,
                                          &size) == ERROR_SUCCESS;
            savedFolders_.push_back({key, name, had ? std::optional<std::wstring>(old) : std::nullopt});
            RegSetKeyValueW(HKEY_CURRENT_USER, key, name.c_str(), REG_SZ, value.c_str(),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        }
    }

    struct Saved {
        const wchar_t* key;
        std::wstring name;
        std::optional<std::wstring> value;
    };
    std::vector<Saved> savedFolders_;
};

}  // namespace qz::wintest
