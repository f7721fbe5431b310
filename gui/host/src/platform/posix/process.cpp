#include "platform/process.h"

#include "platform/child_environment.h"
#include "platform/io_error.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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

namespace {

// Moves a descriptor to 3 or above, close-on-exec, so that setting up the
// child's 0, 1 and 2 never overwrites a source that is still needed and no
// descriptor leaks into a child started by another thread.
int moveHigh(int fd) {
    if (fd < 0 || fd > 2) return fd;
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return high;
}

}  // namespace

std::optional<std::string> signalName(std::int64_t signal) {
#if defined(__GLIBC__)
    if (const char* name = sigabbrev_np(static_cast<int>(signal))) return std::string("SIG") + name;
#endif
    (void)signal;
    return std::nullopt;
}

Outcome<OwnedHandle> openForAppend(const std::filesystem::path& path) {
    const int fd = moveHigh(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (fd < 0) return Outcome<OwnedHandle>::failure(lastOsError().text);
    return Outcome<OwnedHandle>::success(OwnedHandle(fd));
}

// Builds ChildProcess values; the only code that may.
struct Launcher {
    static ChildProcess make(pid_t pid, OwnedHandle out, OwnedHandle err) {
        ChildProcess child;
        child.id_ = static_cast<std::uint64_t>(pid);
        child.stdout_ = std::move(out);
        child.stderr_ = std::move(err);
        return child;
    }
};

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : id_(other.id_), process_(other.process_), settled_(other.settled_), stdout_(std::move(other.stdout_)),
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

namespace {

// Descriptors of one launch; every one of them is the parent's and is closed
// when the launch is over.
struct LaunchFds {
    int null = -1;
    int child[3] = {-1, -1, -1};  // what the child gets as 0, 1, 2 (-1: inherit)
    int parentRead[3] = {-1, -1, -1};
    std::vector<int> closeAfter;

    ~LaunchFds() {
        for (int fd : closeAfter) ::close(fd);
        for (int fd : parentRead) {
            if (fd >= 0) ::close(fd);
        }
    }
};

// Fills slot `target` of `fds`; answers an errno value on failure.
int prepare(LaunchFds& fds, int target, const Stdio& stdio) {
    switch (stdio.kind) {
    case Stdio::Kind::Inherit: return 0;
    case Stdio::Kind::File: fds.child[target] = stdio.file->native(); return 0;
    case Stdio::Kind::Null:
        if (fds.null < 0) {
            fds.null = moveHigh(::open("/dev/null", O_RDWR | O_CLOEXEC));
            if (fds.null < 0) return errno;
            fds.closeAfter.push_back(fds.null);
        }
        fds.child[target] = fds.null;
        return 0;
    case Stdio::Kind::Pipe: {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return errno;
        const int readEnd = moveHigh(ends[0]);
        const int writeEnd = moveHigh(ends[1]);
        if (target == 0) {  // the child reads; the host would write (not used)
            fds.child[0] = readEnd;
            fds.closeAfter.push_back(readEnd);
            fds.closeAfter.push_back(writeEnd);
        } else {
            fds.child[target] = writeEnd;
            fds.closeAfter.push_back(writeEnd);
            fds.parentRead[target] = readEnd;
        }
        return 0;
    }
    }
    return 0;
}

}  // namespace

Outcome<ChildProcess> launch(const LaunchRequest& request) {
    // An argument is text up to its end: one with a NUL inside would reach
    // the program cut short, so it is refused instead.
    if (hasNulByte(request)) return Outcome<ChildProcess>::failure(kNulByteInArgument);
    LaunchFds fds;
    const Stdio* slots[3] = {&request.in, &request.out, &request.err};
    for (int i = 0; i < 3; ++i) {
        if (const int err = prepare(fds, i, *slots[i])) return Outcome<ChildProcess>::failure(osError(err).text);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int i = 0; i < 3; ++i) {
        if (fds.child[i] >= 0) posix_spawn_file_actions_adddup2(&actions, fds.child[i], i);
    }
    // Only the three standard handles cross over: the host's other files,
    // sockets and pipes (the web engine's among them) must not stay open in
    // a daemon that outlives it.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The child starts with default signal handling and nothing blocked,
    // whatever the host's threads have set up for themselves.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (request.ownSession) flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attr, flags);

    const std::string program = request.program.string();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : request.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), childEnvironment());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        std::error_code ec;
        if (rc == ENOENT && !std::filesystem::exists(request.program, ec)) return Outcome<ChildProcess>::failure("program not found");
        return Outcome<ChildProcess>::failure(osError(rc).text);
    }
    OwnedHandle out(fds.parentRead[1]);
    OwnedHandle err(fds.parentRead[2]);
    fds.parentRead[1] = fds.parentRead[2] = -1;
    return Outcome<ChildProcess>::success(Launcher::make(pid, std::move(out), std::move(err)));
}

}  // namespace qz::platform
