#include "platform/posix/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/child_environment.h"
#include "platform/io_error.h"

namespace qz::platform {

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

namespace posix {

int moveHigh(int fd) {
    if (fd < 0 || fd > 2) return fd;
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return high;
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

// The child starts with default handling of every signal and nothing
// blocked, whatever the host or the calling thread has set up: an ignored
// signal would otherwise stay ignored in the program (a SIGPIPE that never
// comes, a SIGTERM that cannot stop it), and a blocked one blocked. SIGKILL
// and SIGSTOP are left out of the set: their handling cannot be changed, and
// a C library that checks each reset fails the child for them.
class SpawnAttributes {
public:
    explicit SpawnAttributes(bool ownSession) {
        posix_spawnattr_init(&attr_);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        posix_spawnattr_setsigmask(&attr_, &none);
        posix_spawnattr_setsigdefault(&attr_, &all);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (ownSession) flags |= POSIX_SPAWN_SETSID;
        posix_spawnattr_setflags(&attr_, flags);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attr_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    const posix_spawnattr_t* get() const { return &attr_; }

private:
    posix_spawnattr_t attr_;
};

}  // namespace

Outcome<ChildProcess> spawnChild(const LaunchRequest& request, ProgramLookup lookup) {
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
    // a daemon or a browser that outlives it.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const SpawnAttributes attr(request.ownSession);

    const std::string program = request.program.string();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : request.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const auto spawn = lookup == ProgramLookup::OnPath ? ::posix_spawnp : ::posix_spawn;
    const int rc = spawn(&pid, program.c_str(), &actions, attr.get(), argv.data(), childEnvironment());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::error_code ec;
        const bool missing = lookup == ProgramLookup::OnPath || !std::filesystem::exists(request.program, ec);
        if (rc == ENOENT && missing) return Outcome<ChildProcess>::failure("program not found");
        return Outcome<ChildProcess>::failure(osError(rc).text);
    }
    OwnedHandle out(fds.parentRead[1]);
    OwnedHandle err(fds.parentRead[2]);
    fds.parentRead[1] = fds.parentRead[2] = -1;
    return Outcome<ChildProcess>::success(Launcher::make(pid, std::move(out), std::move(err)));
}

}  // namespace posix
}  // namespace qz::platform
