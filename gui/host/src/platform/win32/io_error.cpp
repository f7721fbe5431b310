#include "platform/io_error.h"

#include <windows.h>

#include <string>

namespace qz::platform {

IoError osError(long code) {
    wchar_t* buf = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::string msg;
    if (n > 0 && buf != nullptr) {
        std::wstring w(buf, n);
        while (!w.empty() && (w.back() == L'\r' || w.back() == L'\n' || w.back() == L' ')) w.pop_back();
        const int len = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr,
                                            nullptr);
        msg.assign(static_cast<size_t>(len), '\0');
        WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), msg.data(), len, nullptr, nullptr);
    } else {
        msg = "Unknown error";
    }
    if (buf != nullptr) LocalFree(buf);
    const bool notFound = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
    return {notFound, msg + " (os error " + std::to_string(code) + ")"};
}

// Call it straight after the failing function, since another system call may replace the code.
IoError lastOsError() { return osError(static_cast<long>(GetLastError())); }

}  // namespace qz::platform
