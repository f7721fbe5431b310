// A Windows-native stand-in for the capture daemon, cross-built with the
// Windows tests and installed by them as daemon\quorvane-daemon.exe (and, for
// the uninstall, as uninstall.exe). It honours the parts of the daemon's
// contract the host relies on: subcommands whose output the host reads, a
// `pair` that streams lines, a `supervise` that runs until it is killed, and
// a `purge`. Its arguments come from its own C runtime's command-line parser
// (wmain), so what it reports is what a real daemon would receive.
//
//   argv                      prints its arguments as a JSON list, and the
//                             list CommandLineToArgvW makes of its command line
//   console                   prints "window" or "no window": whether its
//                             console (if any) has a window
//   print OUT ERR CODE        writes OUT to stdout, ERR to stderr, exits CODE
//   flood BYTES               writes BYTES to stderr first, then "end" to stdout
//   bytes HEX                 writes the bytes given in hex to stdout
//   flood-out BYTES           writes BYTES of log lines to stdout, then "end";
//                             a write that fails (the reader closed its end)
//                             ends it with exit code 141
//   endless-line BYTES        writes BYTES to stdout without a line ending,
//                             then a pairing line (which continues it)
//   leave-writer MS           starts a copy of itself that inherits its output
//                             and, for 30 s, writes a line every MS ms (a
//                             failed write ends it); prints "writer pid={pid}"
//                             and a JSON object, and exits 0. At its end the
//                             copy writes "cut off" (a write failed) or "ran
//                             out" to %APPDATA%\writer-{pid}.end
//   With %QZ_STANDIN_PAIR% set to "MODE ARG", `pair` runs as that mode
//   (endless-line or leave-writer) with that argument.
//   pair [--profile P]        prints pairing lines (see below), exits 0
//   supervise | hold          prints a line with its process id, then waits
//                             until it is killed
//   end-later MS PID...       waits MS milliseconds, then ends each process
//                             PID by force: a kill that completes after the
//                             one who asked for it has returned
//   purge                     writes "purged" to %APPDATA%\Quorvane\purged.txt
//                             and exits with %QZ_STANDIN_PURGE_EXIT% (0)
// Started under the file name uninstall.exe (the uninstall) or
// quorvane-zevovevor-update.exe (a downloaded update's installer), it appends
// its arguments to %QZ_STANDIN_RECORD% and exits.

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& w) {
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (const unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string jsonList(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + jsonString(items[i]);
    return out + "]";
}

// False when a write fails, as it does once the reader has closed its end.
bool writeTo(DWORD which, const std::string& bytes) {
    const HANDLE h = GetStdHandle(which);
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD wrote = 0;
        if (!WriteFile(h, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &wrote, nullptr)) return false;
        done += wrote;
    }
    return true;
}

// Writes `total` bytes of `unit` repeated, in blocks; false at a failed write.
bool writeRepeated(const std::string& unit, long long total) {
    std::string block;
    while (block.size() < (1u << 20)) block += unit;
    for (long long left = total; left > 0;) {
        const size_t n = static_cast<size_t>(std::min<long long>(left, static_cast<long long>(block.size())));
        if (!writeTo(STD_OUTPUT_HANDLE, block.substr(0, n))) return false;
        left -= static_cast<long long>(n);
    }
    return true;
}

std::wstring env(const wchar_t* name) {
    const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return {};
    std::wstring value(n, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), n));
    return value;
}

void appendFile(const std::wstring& path, const std::string& text) {
    const HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD wrote = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr);
    CloseHandle(h);
}

std::wstring fileName(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(utf8(argv[i]));

    wchar_t self[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    if (_wcsicmp(fileName(self).c_str(), L"uninstall.exe") == 0 ||
        _wcsicmp(fileName(self).c_str(), L"quorvane-zevovevor-update.exe") == 0) {
        appendFile(env(L"QZ_STANDIN_RECORD"), jsonList(args) + "\n");
        return 0;
    }

    // %QZ_STANDIN_PAIR% ("MODE ARG") makes `pair` behave as that mode.
    const std::string pairAs = utf8(env(L"QZ_STANDIN_PAIR"));
    if (!args.empty() && args[0] == "pair" && !pairAs.empty()) {
        const size_t blank = pairAs.find(' ');
        args = {pairAs.substr(0, blank), blank == std::string::npos ? "" : pairAs.substr(blank + 1)};
    }
    const std::string sub = args.empty() ? "" : args[0];
    if (sub == "argv") {
        int n = 0;
        LPWSTR* split = CommandLineToArgvW(GetCommandLineW(), &n);
        std::vector<std::string> shellArgs;
        for (int i = 1; i < n; ++i) shellArgs.push_back(utf8(split[i]));
        LocalFree(split);
        writeTo(STD_OUTPUT_HANDLE, "{\"crt\":" + jsonList(args) + ",\"shell\":" + jsonList(shellArgs) + "}\n");
        return 0;
    }
    if (sub == "console") {
        writeTo(STD_OUTPUT_HANDLE, GetConsoleWindow() != nullptr ? "window" : "no window");
        return 0;
    }
    if (sub == "print" && args.size() == 4) {
        writeTo(STD_OUTPUT_HANDLE, args[1]);
        writeTo(STD_ERROR_HANDLE, args[2]);
        return std::atoi(args[3].c_str());
    }
    if (sub == "flood" && args.size() == 2) {
        writeTo(STD_ERROR_HANDLE, std::string(static_cast<size_t>(std::atoll(args[1].c_str())), 'e'));
        writeTo(STD_OUTPUT_HANDLE, "end");
        return 0;
    }
    if (sub == "bytes" && args.size() == 2) {
        std::string out;
        for (size_t i = 0; i + 1 < args[1].size(); i += 2) {
            out += static_cast<char>(std::strtol(args[1].substr(i, 2).c_str(), nullptr, 16));
        }
        writeTo(STD_OUTPUT_HANDLE, out);
        return 0;
    }
    if (sub == "flood-out" && args.size() == 2) {
        if (!writeRepeated("[debug] " + std::string(119, '.') + "\n", std::atoll(args[1].c_str()))) return 141;
        writeTo(STD_OUTPUT_HANDLE, "end");
        return 0;
    }
    if (sub == "endless-line" && args.size() == 2) {
        if (!writeRepeated(std::string(128, '.'), std::atoll(args[1].c_str()))) return 141;
        writeTo(STD_OUTPUT_HANDLE, "{\"event\":\"paired\"}\n");
        return 0;
    }
    if (sub == "leave-writer" && args.size() == 2) {
        std::wstring line = L"\"" + std::wstring(self) + L"\" write-every " +
                            std::wstring(args[1].begin(), args[1].end());
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                            &pi)) {
            writeTo(STD_ERROR_HANDLE, "cannot start the writer\n");
            return 1;
        }
        writeTo(STD_OUTPUT_HANDLE, "writer pid=" + std::to_string(pi.dwProcessId) + "\n{\"event\":\"paired\"}\n");
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        return 0;
    }
    if (sub == "write-every" && args.size() == 2) {
        const DWORD gap = static_cast<DWORD>(std::atol(args[1].c_str()));
        std::string how = "ran out";
        for (const ULONGLONG end = GetTickCount64() + 30000; GetTickCount64() < end; Sleep(gap)) {
            if (!writeTo(STD_OUTPUT_HANDLE, "[debug] writer still running\n")) {
                how = "cut off";
                break;
            }
        }
        const std::wstring record = env(L"APPDATA") + L"\\writer-" + std::to_wstring(GetCurrentProcessId()) + L".end";
        appendFile(record + L".tmp", how);
        MoveFileExW((record + L".tmp").c_str(), record.c_str(), MOVEFILE_REPLACE_EXISTING);
        return 0;
    }
    if (sub == "pair") {
        // The code line ends with CR LF, then a line of blanks, then the
        // terminal line without any line ending.
        std::string profile = args.size() == 3 && args[1] == "--profile" ? args[2] : "anniversary";
        writeTo(STD_OUTPUT_HANDLE,
                "  {\"event\":\"pairing_started\",\"code\":\"QZ-7F3K\",\"profile\":" + jsonString(profile) + "}\r\n");
        writeTo(STD_OUTPUT_HANDLE, " \t \r\n");
        Sleep(50);
        writeTo(STD_OUTPUT_HANDLE, "{\"event\":\"paired\",\"args\":" + jsonList(args) + "}");
        return 0;
    }
    if (sub == "supervise" || sub == "hold") {
        writeTo(STD_OUTPUT_HANDLE, sub + " pid=" + std::to_string(GetCurrentProcessId()) + "\n");
        writeTo(STD_ERROR_HANDLE, sub + " running\n");
        Sleep(INFINITE);
        return 0;
    }
    if (sub == "end-later" && args.size() >= 2) {
        Sleep(static_cast<DWORD>(std::atol(args[1].c_str())));
        for (size_t i = 2; i < args.size(); ++i) {
            const HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(std::atol(args[i].c_str())));
            if (h != nullptr) {
                TerminateProcess(h, 1);
                CloseHandle(h);
            }
        }
        return 0;
    }
    if (sub == "purge") {
        const std::wstring data = env(L"APPDATA") + L"\\Quorvane";
        CreateDirectoryW(env(L"APPDATA").c_str(), nullptr);
        CreateDirectoryW(data.c_str(), nullptr);
        appendFile(data + L"\\purged.txt", "purged\n");
        const std::wstring code = env(L"QZ_STANDIN_PURGE_EXIT");
        return code.empty() ? 0 : _wtoi(code.c_str());
    }
    writeTo(STD_ERROR_HANDLE, "unknown subcommand: " + sub + "\n");
    return 2;
}
