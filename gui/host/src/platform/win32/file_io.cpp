#include "platform/file_io.h"

#include <windows.h>

#include <algorithm>

namespace qz::platform {
namespace {

// Closes the handle when the scope ends, unless it was closed already.
class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (valid()) CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, not null; both count as nothing to
    // close.
    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    HANDLE get() const { return h_; }
    // Gives up ownership before closing, so the destructor can't close the same handle again even
    // if CloseHandle fails. Call it only on a valid handle.
    bool close() {
        const HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return CloseHandle(h) != 0;
    }

private:
    HANDLE h_;
};

bool isFolder(const std::filesystem::path& p) {
    const DWORD attrs = GetFileAttributesW(p.c_str());
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

Outcome<std::string, IoError> readWholeFile(const std::filesystem::path& file, std::uint64_t maxBytes) {
    using Result = Outcome<std::string, IoError>;
    // Full sharing, so the daemon can keep writing or replacing the file. A
    // folder does not open without backup semantics (access denied).
    Handle h(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) return Result::failure(lastOsError());
    // A pipe or a character device a link leads to could hold a read for
    // ever, or never end.
    if (GetFileType(h.get()) != FILE_TYPE_DISK) return Result::failure(IoError{false, kNotRegularFile});
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h.get(), &size)) return Result::failure(lastOsError());
    if (static_cast<std::uint64_t>(size.QuadPart) > maxBytes) return Result::failure(fileTooLarge(maxBytes));
    std::string out;
    out.reserve(static_cast<size_t>(size.QuadPart));
    char buf[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h.get(), buf, sizeof buf, &got, nullptr)) return Result::failure(lastOsError());
        if (got == 0) return Result::success(std::move(out));
        // The file may have grown since its size was taken.
        if (out.size() + got > maxBytes) return Result::failure(fileTooLarge(maxBytes));
        out.append(buf, got);
    }
}

Outcome<Done, IoError> writeWholeFile(const std::filesystem::path& file, std::string_view bytes,
                                      Durability durability) {
    using Result = Outcome<Done, IoError>;
    Handle h(CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) return Result::failure(lastOsError());
    size_t written = 0;
    while (written < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - written, 1u << 30));
        DWORD wrote = 0;
        if (!WriteFile(h.get(), bytes.data() + written, chunk, &wrote, nullptr)) return Result::failure(lastOsError());
        written += wrote;
    }
    if (durability == Durability::Flushed && !FlushFileBuffers(h.get())) return Result::failure(lastOsError());
    if (!h.close()) return Result::failure(lastOsError());
    return done<IoError>();
}

// Tries the deepest folder first and climbs only when a parent is missing. With only a present,
// a\b\c fails, the call for a\b succeeds, then a\b\c is tried again.
Outcome<Done, IoError> createFolderAll(const std::filesystem::path& folder) {
    if (folder.empty()) return done<IoError>();
    if (CreateDirectoryW(folder.c_str(), nullptr)) return done<IoError>();
    DWORD err = GetLastError();
    // A bare root has no relative path, which ends the recursion there.
    if (err == ERROR_PATH_NOT_FOUND && folder.has_relative_path() && folder.parent_path() != folder) {
        auto parent = createFolderAll(folder.parent_path());
        if (!parent.ok()) return parent;
        if (CreateDirectoryW(folder.c_str(), nullptr)) return done<IoError>();
        err = GetLastError();
    }
    // A folder that already exists, perhaps just made by another process, is success; a file of
    // that name is not. The code was saved in err first, as this check may overwrite the last
    // error.
    if (isFolder(folder)) return done<IoError>();
    return Outcome<Done, IoError>::failure(osError(static_cast<long>(err)));
}

}  // namespace qz::platform

namespace qz::platform {
namespace {

HANDLE asHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

Outcome<NewFile, IoError> NewFile::create(const std::filesystem::path& file) {
    // CREATE_NEW fails on anything already there, a link included. Others
    // may read it while it grows, but not write or remove it.
    const HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Outcome<NewFile, IoError>::failure(lastOsError());
    return Outcome<NewFile, IoError>::success(NewFile(reinterpret_cast<std::intptr_t>(h)));
}

// Safe to repeat: the handle is closed once and the result ignored.
void NewFile::drop() {
    if (handle_ != kClosed) CloseHandle(asHandle(handle_));
    handle_ = kClosed;
}

Outcome<Done, IoError> NewFile::write(std::string_view bytes) {
    using Result = Outcome<Done, IoError>;
    if (handle_ == kClosed) return Result::failure(osError(ERROR_INVALID_HANDLE));
    size_t written = 0;
    while (written < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - written, 1u << 30));
        DWORD wrote = 0;
        if (!WriteFile(asHandle(handle_), bytes.data() + written, chunk, &wrote, nullptr)) {
            return Result::failure(lastOsError());
        }
        written += wrote;
    }
    return done<IoError>();
}

Outcome<Done, IoError> NewFile::close() {
    if (handle_ == kClosed) return Outcome<Done, IoError>::failure(osError(ERROR_INVALID_HANDLE));
    const HANDLE h = asHandle(handle_);
    // Marked closed before CloseHandle, so a failed close is not retried by drop.
    handle_ = kClosed;
    if (!CloseHandle(h)) return Outcome<Done, IoError>::failure(lastOsError());
    return done<IoError>();
}

}  // namespace qz::platform
