#include "platform/current_executable.h"

#include <windows.h>

#include <vector>

#include "platform/io_error.h"

namespace qz::platform {

Outcome<std::string> currentExecutable() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return Outcome<std::string>::failure(lastOsError().text);
        if (n < buffer.size() && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            const int len = WideCharToMultiByte(CP_UTF8, 0, buffer.data(), static_cast<int>(n), nullptr, 0, nullptr,
                                                nullptr);
            std::string utf8(static_cast<size_t>(len), '\0');
            WideCharToMultiByte(CP_UTF8, 0, buffer.data(), static_cast<int>(n), utf8.data(), len, nullptr, nullptr);
            return Outcome<std::string>::success(std::move(utf8));
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace qz::platform
