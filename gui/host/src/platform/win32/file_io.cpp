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
    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    HANDLE get() const { return h_; }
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

std::optional<IoError> readWholeFile(const std::filesystem::path& file, std::string& out) {
    // Full sharing, so the daemon can keep writing or replacing the file.
    Handle h(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) return lastOsError();
    out.clear();
    char buf[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h.get(), buf, sizeof buf, &got, nullptr)) return lastOsError();
        if (got == 0) return std::nullopt;
        out.append(buf, got);
    }
}

std::optional<IoError> writeWholeFile(const std::filesystem::path& file, std::string_view bytes,
                                      Durability durability) {
    Handle h(CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) return lastOsError();
    size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD wrote = 0;
        if (!WriteFile(h.get(), bytes.data() + done, chunk, &wrote, nullptr)) return lastOsError();
        done += wrote;
    }
    if (durability == Durability::Flushed && !FlushFileBuffers(h.get())) return lastOsError();
    if (!h.close()) return lastOsError();
    return std::nullopt;
}

std::optional<IoError> createFolderAll(const std::filesystem::path& folder) {
    if (folder.empty()) return std::nullopt;
    if (CreateDirectoryW(folder.c_str(), nullptr)) return std::nullopt;
    DWORD err = GetLastError();
    if (err == ERROR_PATH_NOT_FOUND && folder.has_relative_path() && folder.parent_path() != folder) {
        if (auto parentErr = createFolderAll(folder.parent_path())) return parentErr;
        if (CreateDirectoryW(folder.c_str(), nullptr)) return std::nullopt;
        err = GetLastError();
    }
    if (isFolder(folder)) return std::nullopt;
    return osError(static_cast<long>(err));
}

}  // namespace qz::platform
