#pragma once
// The test program installed by the installer stands in for the program.
// Three ways it is started there, besides running tests:
//  - "--qz-hold": a running copy that an update must install over; it waits
//    until it is ended;
//  - "--qz-leave-after-ms N": a running copy that starts an update and leaves
//    by itself N ms later with exit code 0, appending "ended" to the file
//    QZ_LAUNCH_RECORD names (when set) just before;
//  - with no arguments while QZ_LAUNCH_RECORD names a file: the start after
//    an update; it appends "started {its path}" to that file and exits;
//  - with QZ_INSTALLED_COPY set: the InstalledCopy tests run (they are left
//    out of every other run, since they uninstall the copy they run from).

#include <windows.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace qz::wintest {

// Appends a line (UTF-16 in, UTF-8 out) to the file QZ_LAUNCH_RECORD names;
// false when that is not set or the file cannot be written.
inline bool appendToLaunchRecord(const std::wstring& line) {
    wchar_t record[MAX_PATH * 4] = {};
    if (GetEnvironmentVariableW(L"QZ_LAUNCH_RECORD", record, MAX_PATH * 4) == 0) return false;
    const int n = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, utf8.data(), n, nullptr, nullptr);
    utf8.pop_back();
    const HANDLE h = CreateFileW(record, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD wrote = 0;
    WriteFile(h, utf8.data(), static_cast<DWORD>(utf8.size()), &wrote, nullptr);
    CloseHandle(h);
    return true;
}

inline std::optional<int> actAsInstalledProgram(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--qz-hold") {
        Sleep(INFINITE);
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--qz-leave-after-ms") {
        Sleep(static_cast<DWORD>(std::stoul(argv[2])));
        appendToLaunchRecord(L"ended\n");
        return 0;
    }
    if (argc == 1 && GetEnvironmentVariableW(L"QZ_LAUNCH_RECORD", nullptr, 0) > 0) {
        wchar_t self[MAX_PATH * 4] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
        return appendToLaunchRecord(L"started " + std::wstring(self) + L"\n") ? 0 : 1;
    }
    return std::nullopt;
}

// Called after GoogleTest has read its flags.
inline void leaveOutInstalledCopyTestsUnlessInstalled() {
    if (GetEnvironmentVariableW(L"QZ_INSTALLED_COPY", nullptr, 0) > 0) return;
    std::string filter = ::testing::GTEST_FLAG(filter);
    filter += filter.find('-') == std::string::npos ? "-InstalledCopy.*" : ":InstalledCopy.*";
    ::testing::GTEST_FLAG(filter) = filter;
}

}  // namespace qz::wintest
