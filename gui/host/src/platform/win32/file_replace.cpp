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
Outcome<Done, IoError> renameThroughHandle(const std::filesystem::path& source, const std::filesystem::path& target) {
    HANDLE h = CreateFileW(source.c_str(), DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Outcome<Done, IoError>::failure(lastOsError());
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
    if (!ok) return Outcome<Done, IoError>::failure(osError(static_cast<long>(err)));
    return done<IoError>();
}

}  // namespace

Outcome<Done, IoError> replaceFile(const std::filesystem::path& source, const std::filesystem::path& target) {
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return done<IoError>();
    }
    const DWORD err = GetLastError();
    if (err != ERROR_ACCESS_DENIED) return Outcome<Done, IoError>::failure(osError(static_cast<long>(err)));
    return renameThroughHandle(source, target);
}

}  // namespace qz::platform
