#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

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
        // Forgotten before closing, so the destructor cannot close the same number again, which
        // another thread may have been given by then.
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

// Why a file of this kind and size is not read, or nullopt for a regular
// file within the limit.
std::optional<IoError> refuseUnlessRegular(const struct stat& st, std::uint64_t maxBytes) {
    if (S_ISDIR(st.st_mode)) return osError(EISDIR);
    if (!S_ISREG(st.st_mode)) return IoError{false, kNotRegularFile};
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return fileTooLarge(maxBytes);
    return std::nullopt;
}

}  // namespace

Outcome<std::string, IoError> readWholeFile(const std::filesystem::path& file, std::uint64_t maxBytes) {
    using Result = Outcome<std::string, IoError>;
    // Looked at before the open too, so a device is never even opened (an
    // open can have effects of its own, or wait); the open cannot wait for
    // a FIFO's writer, and what was opened is looked at again.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return Result::failure(lastOsError());
    if (auto refused = refuseUnlessRegular(st, maxBytes)) return Result::failure(*refused);
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return Result::failure(lastOsError());
    if (::fstat(fd.get(), &st) != 0) return Result::failure(lastOsError());
    if (auto refused = refuseUnlessRegular(st, maxBytes)) return Result::failure(*refused);
    std::string out;
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Result::failure(lastOsError());
        }
        if (n == 0) return Result::success(std::move(out));
        // The file may have grown since it was looked at.
        if (out.size() + static_cast<size_t>(n) > maxBytes) return Result::failure(fileTooLarge(maxBytes));
        out.append(buf, static_cast<size_t>(n));
    }
}

Outcome<Done, IoError> writeWholeFile(const std::filesystem::path& file, std::string_view bytes,
                                      Durability durability) {
    using Result = Outcome<Done, IoError>;
    Fd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) return Result::failure(lastOsError());
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Result::failure(lastOsError());
        }
        written += static_cast<size_t>(n);
    }
    if (durability == Durability::Flushed && ::fsync(fd.get()) != 0) return Result::failure(lastOsError());
    if (!fd.close()) return Result::failure(lastOsError());
    return done<IoError>();
}

// Tries the folder itself first and climbs only on ENOENT. For a/b/c where only a exists, c fails,
// the recursive call makes b, then c is tried again. The empty path counts as done, which ends the
// climb of a relative path.
Outcome<Done, IoError> createFolderAll(const std::filesystem::path& folder) {
    if (folder.empty()) return done<IoError>();
    if (::mkdir(folder.c_str(), 0777) == 0) return done<IoError>();
    // Saved because the stat in isFolder can overwrite errno before the error is reported.
    int err = errno;
    if (err == ENOENT && folder.has_relative_path() && folder.parent_path() != folder) {
        auto parent = createFolderAll(folder.parent_path());
        if (!parent.ok()) return parent;
        if (::mkdir(folder.c_str(), 0777) == 0) return done<IoError>();
        err = errno;
    }
    // Someone else may have made it meanwhile; an existing folder is success.
    if (isFolder(folder)) return done<IoError>();
    return Outcome<Done, IoError>::failure(osError(err));
}

}  // namespace qz::platform

namespace qz::platform {

Outcome<NewFile, IoError> NewFile::create(const std::filesystem::path& file) {
    // O_EXCL with O_CREAT also refuses a dangling link; O_NOFOLLOW says so plainly.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Outcome<NewFile, IoError>::failure(lastOsError());
    return Outcome<NewFile, IoError>::success(NewFile(fd));
}

// Has no way to report a failed close, so a caller that needs to know of a delayed write error
// calls close() first. Repeated calls do nothing.
void NewFile::drop() {
    if (handle_ != kClosed) ::close(static_cast<int>(handle_));
    handle_ = kClosed;
}

// On failure the bytes already written stay in the file.
Outcome<Done, IoError> NewFile::write(std::string_view bytes) {
    using Result = Outcome<Done, IoError>;
    if (handle_ == kClosed) return Result::failure(osError(EBADF));
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(static_cast<int>(handle_), bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Result::failure(lastOsError());
        }
        written += static_cast<size_t>(n);
    }
    return done<IoError>();
}

Outcome<Done, IoError> NewFile::close() {
    if (handle_ == kClosed) return Outcome<Done, IoError>::failure(osError(EBADF));
    const int fd = static_cast<int>(handle_);
    handle_ = kClosed;
    if (::close(fd) != 0) return Outcome<Done, IoError>::failure(lastOsError());
    return done<IoError>();
}

}  // namespace qz::platform
