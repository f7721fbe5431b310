// The file manager on Windows is explorer.exe, started without waiting and
// without keeping a handle.

#include "platform/file_manager.h"

#include <windows.h>

#include <vector>

#include "platform/child_environment.h"
#include "platform/io_error.h"

namespace qz::platform {
namespace {

// Quotes one argument by the rules the C runtime uses to split a command
// line: backslashes double only where they precede a quote.
std::wstring quoteArgument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
        else out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

std::wstring explorerPath() {
    wchar_t windows[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return L"explorer.exe";
    return std::wstring(windows, n) + L"\\explorer.exe";
}

Outcome<Done> startExplorer(const std::wstring& arguments, DWORD flags) {
    const std::wstring program = explorerPath();
    std::wstring line = quoteArgument(program) + L" " + arguments;
    std::vector<wchar_t> mutableLine(line.begin(), line.end());
    mutableLine.push_back(L'\0');
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program.c_str(), mutableLine.data(), nullptr, nullptr, FALSE,
                        flags | CREATE_UNICODE_ENVIRONMENT, childEnvironmentBlock(), nullptr, &si, &pi)) {
        const DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND) return Outcome<Done>::failure("program not found");
        return Outcome<Done>::failure(osError(static_cast<long>(err)).text);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return done();
}

}  // namespace

Outcome<Done> openFolderInFileManager(const std::filesystem::path& folder) {
    return startExplorer(quoteArgument(folder.native()), 0);
}

Outcome<Done> revealInFileManager(const std::filesystem::path& item) {
    // explorer takes its own syntax here: /select," + the path + ". The path
    // exists, so it holds no double quote (not allowed in Windows names).
    return startExplorer(L"/select,\"" + item.native() + L"\"", CREATE_NO_WINDOW);
}

}  // namespace qz::platform
