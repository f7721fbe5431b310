#include "platform/file_replace.h"

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace qz::platform {
namespace {

// FILE_RENAME_INFO as FileRenameInfoEx reads it: the flags word replaces the
// ReplaceIfExists byte. Spelled out so that older SDK headers build it too.
struct RenameInfoEx {
    DWORD Flags;
    HANDLE RootDirectory;
    DWORD FileNameLength;
    WCHAR FileName[1];
};

constexpr DWORD kRenameReplaceIfExists = 0x00000001;  // FILE_RENAME_FLAG_REPLACE_IF_EXISTS
constexpr DWORD kRenamePosixSemantics = 0x00000002;   // FILE_RENAME_FLAG_POSIX_SEMANTICS
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Renames through a handle on the source. With POSIX semantics the target's
// name is swapped even while another process holds the target open (the
// daemon or an editor reading config.json), which MoveFileEx refuses.
// Answers ERROR_SUCCESS or the system's code; ERROR_INVALID_PARAMETER or
// ERROR_NOT_SUPPORTED where the system or the file system lacks it (before
// Windows 10 1709, FAT volumes, Wine).
DWORD renameThroughHandle(const std::filesystem::path& source, const std::filesystem::path& target) {
    HANDLE h = CreateFileW(source.c_str(), DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return GetLastError();
    std::error_code ec;
    const std::wstring full = std::filesystem::absolute(target, ec).wstring();
    const std::wstring& name = ec ? target.native() : full;
    const size_t nameBytes = name.size() * sizeof(WCHAR);
    std::vector<std::byte> buf(offsetof(RenameInfoEx, FileName) + nameBytes + sizeof(WCHAR));
    auto* info = reinterpret_cast<RenameInfoEx*>(buf.data());
    info->Flags = kRenameReplaceIfExists | kRenamePosixSemantics;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(info->FileName, name.c_str(), nameBytes + sizeof(WCHAR));
    const BOOL ok = SetFileInformationByHandle(h, kFileRenameInfoEx, info, static_cast<DWORD>(buf.size()));
    const DWORD err = ok ? ERROR_SUCCESS : GetLastError();
    CloseHandle(h);
    return err;
}

bool heldByAnotherProgram(DWORD err) { return err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION; }

}  // namespace

Outcome<Done, IoError> replaceFile(const std::filesystem::path& source, const std::filesystem::path& target) {
    // A target another program holds open refuses the plain replace. The
    // rename with POSIX semantics goes through at once where the system has
    // it; elsewhere the replace is tried again while the other program's read
    // ends (readers of config.json hold it for a moment), for about a second.
    bool posixRename = true;
    DWORD err = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return done<IoError>();
        }
        err = GetLastError();
        if (!heldByAnotherProgram(err)) break;
        if (posixRename) {
            const DWORD renamed = renameThroughHandle(source, target);
            if (renamed == ERROR_SUCCESS) return done<IoError>();
            if (renamed == ERROR_INVALID_PARAMETER || renamed == ERROR_NOT_SUPPORTED) posixRename = false;
        }
        Sleep(attempt < 10 ? 5 : 30);
    }
    return Outcome<Done, IoError>::failure(osError(static_cast<long>(err)));
}

}  // namespace qz::platform
