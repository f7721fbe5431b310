#include "platform/process_kill.h"
#include "platform/win32/process_end_wait.h"
#include "platform/win32/wide_text.h"

#include <windows.h>
#include <tlhelp32.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"

namespace qz::platform {
namespace {

// Handles to wait on for every process of that image name this user may
// watch. Image names compare without regard to letter case, as taskkill's.
std::vector<HANDLE> processesNamed(const std::wstring& image) {
    std::vector<HANDLE> found;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == self) continue;
        if (CompareStringOrdinal(entry.szExeFile, -1, image.c_str(), -1, TRUE) != CSTR_EQUAL) continue;
        if (const HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID)) found.push_back(h);
    }
    CloseHandle(snapshot);
    return found;
}

}  // namespace

void endByImageNameAndWait(std::string_view imageName, const std::function<void()>& end, unsigned long limitMs) {
    // Taken before the kill: a process ended by force still holds its files
    // until the system has finished it, which may come after the kill returns.
    const std::vector<HANDLE> targets = processesNamed(widen(imageName));
    end();
    const ULONGLONG deadline = GetTickCount64() + limitMs;
    for (const HANDLE h : targets) {
        const ULONGLONG now = GetTickCount64();
        WaitForSingleObject(h, now < deadline ? static_cast<DWORD>(deadline - now) : 0);
        CloseHandle(h);
    }
}

void killByImageName(std::string_view imageName) {
    // taskkill lives in the system folder; never look it up on the search path.
    wchar_t system[MAX_PATH] = {};
    const unsigned n = GetSystemDirectoryW(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    const std::filesystem::path taskkill = std::filesystem::path(system) / L"taskkill.exe";
    // Bounded like the POSIX wait: two seconds in all.
    endByImageNameAndWait(
        imageName,
        [&] {
            LaunchRequest request;
            request.program = taskkill;
            request.args = {"/F", "/IM", std::string(imageName)};
            auto launched = launch(request);  // standard handles to the null device, no console
            if (launched.ok()) launched.value().wait();
        },
        2000);
}

}  // namespace qz::platform
