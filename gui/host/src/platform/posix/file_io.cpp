#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qz::platform {
namespace {

// Closes the descriptor when the scope ends, unless it was closed already.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now; false when the system reports an error (a delayed write error).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool isFolder(const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::optional<IoError> readWholeFile(const std::filesystem::path& file, std::string& out) {
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return lastOsError();
    out.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastOsError();
        }
        if (n == 0) return std::nullopt;
        out.append(buf, static_cast<size_t>(n));
    }
}

std::optional<IoError> writeWholeFile(const std::filesystem::path& file, std::string_view bytes,
                                      Durability durability) {
    Fd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) return lastOsError();
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastOsError();
        }
        done += static_cast<size_t>(n);
    }
    if (durability == Durability::Flushed && ::fsync(fd.get()) != 0) return lastOsError();
    if (!fd.close()) return lastOsError();
    return std::nullopt;
}

std::optional<IoError> createFolderAll(const std::filesystem::path& folder) {
    if (folder.empty()) return std::nullopt;
    if (::mkdir(folder.c_str(), 0777) == 0) return std::nullopt;
    int err = errno;
    if (err == ENOENT && folder.has_relative_path() && folder.parent_path() != folder) {
        if (auto parentErr = createFolderAll(folder.parent_path())) return parentErr;
        if (::mkdir(folder.c_str(), 0777) == 0) return std::nullopt;
        err = errno;
    }
    // Someone else may have made it meanwhile; an existing folder is success.
    if (isFolder(folder)) return std::nullopt;
    return osError(err);
}

}  // namespace qz::platform
