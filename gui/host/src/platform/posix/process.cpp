#include "platform/process.h"

#include "platform/io_error.h"
#include "platform/posix/spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace qz::platform {

OwnedHandle& OwnedHandle::operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
        close();
        native_ = other.release();
    }
    return *this;
}

bool OwnedHandle::valid() const { return native_ >= 0; }

OwnedHandle::Native OwnedHandle::release() {
    const Native n = native_;
    native_ = -1;
    return n;
}

void OwnedHandle::close() {
    if (native_ >= 0) {
        ::close(native_);
        native_ = -1;
    }
}

long long readSome(OwnedHandle& handle, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(handle.native(), buffer, size);
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

long long readSomeWithin(OwnedHandle& handle, char* buffer, std::size_t size, int timeoutMs) {
    pollfd watched{handle.native(), POLLIN, 0};
    const int ready = ::poll(&watched, 1, timeoutMs);
    if (ready == 0 || (ready < 0 && errno == EINTR)) return kReadTimedOut;
    if (ready < 0) return -1;
    // Readable, at its end (POLLHUP) or failed: read says which.
    return readSome(handle, buffer, size);
}

bool writeAll(OwnedHandle& handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(handle.native(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::optional<std::string> signalName(std::int64_t signal) {
#if defined(__GLIBC__)
    if (const char* name = sigabbrev_np(static_cast<int>(signal))) return std::string("SIG") + name;
#endif
    (void)signal;
    return std::nullopt;
}

Outcome<OwnedHandle> openForAppend(const std::filesystem::path& path) {
    const int fd = posix::moveHigh(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (fd < 0) return Outcome<OwnedHandle>::failure(lastOsError().text);
    return Outcome<OwnedHandle>::success(OwnedHandle(fd));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : id_(other.id_),
      process_(other.process_),
      settled_(other.settled_),
      stdout_(std::move(other.stdout_)),
      stderr_(std::move(other.stderr_)) {
    other.settled_ = true;
}

ChildProcess::~ChildProcess() {
    if (!settled_) release();
}

ExitStatus ChildProcess::wait() {
    settled_ = true;
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(static_cast<pid_t>(id_), &status, 0);
        if (r >= 0) break;
        if (errno != EINTR) return {false, 0};
    }
    if (WIFEXITED(status)) return {true, WEXITSTATUS(status)};
    return {false, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

void ChildProcess::release() {
    stdout_.close();
    stderr_.close();
    if (settled_) return;
    settled_ = true;
    // Reap the child whenever it ends so it never lingers as a zombie.
    std::thread([pid = static_cast<pid_t>(id_)] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

Outcome<ChildProcess> launch(const LaunchRequest& request) {
    return posix::spawnChild(request, posix::ProgramLookup::AsGiven);
}

}  // namespace qz::platform
