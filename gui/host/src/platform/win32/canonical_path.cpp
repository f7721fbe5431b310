/*
 * Resolves a path by opening it and asking Windows for the final name behind the handle, so the
 * target must exist. The "\\?\UNC\" prefix is tested before the shorter "\\?\", which would match
 * it too.
 */
#include "platform/canonical_path.h"

#include <windows.h>

#include <string>

namespace qz::platform {

Outcome<std::filesystem::path, IoError> canonicalPath(const std::filesystem::path& path) {
    using Result = Outcome<std::filesystem::path, IoError>;
    // No access rights needed to ask a handle for its name; the backup flag
    // lets folders be opened too.
    const HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Result::failure(lastOsError());
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) {
            // Captured before CloseHandle, which may change the last error.
            const IoError error = lastOsError();
            CloseHandle(h);
            return Result::failure(error);
        }
        // On success n excludes the terminating NUL and is below the buffer size. Otherwise it is
        // the size needed, NUL included, so the buffer grows and the call is repeated.
        if (n < name.size()) {
            name.resize(n);
            break;
        }
        name.resize(n);
    }
    CloseHandle(h);
    // \\?\C:\dir -> C:\dir; \\?\UNC\server\share -> \\server\share.
    if (name.rfind(L"\\\\?\\UNC\\", 0) == 0) name = L"\\\\" + name.substr(8);
    else if (name.rfind(L"\\\\?\\", 0) == 0) name = name.substr(4);
    return Result::success(std::filesystem::path(name));
}

}  // namespace qz::platform
