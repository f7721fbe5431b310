/*
 * Starts programs through posix_spawnp, either detached or run to completion with standard output
 * captured. Both public calls reject an empty argv, build file actions, a SpawnAttr and a pointer
 * array, spawn with childEnvironment(), then reap the child through waitForExit. The detached path
 * reaps on a background thread; the capturing path drains a pipe first and reaps on the calling
 * thread.
 */
#include "platform/posix/program_launch.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/child_environment.h"
#include "platform/io_error.h"


namespace qz::platform::posix {
namespace {

// Takes an errno-style code; posix_spawnp returns its error rather than setting errno, so callers
// pass that return value directly.
std::string launchErrorText(int code) {
    if (code == ENOENT) return "program not found";
    return osError(code).text;
}

// The pointers borrow the strings in argv, which must stay alive and unmodified until the spawn
// call returns. The closing null marks the end of the array.
std::vector<char*> argvPointers(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    out.reserve(argv.size() + 1);
    for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// Spawn attributes: default signal handling and an empty signal mask in the
// child, whatever the host has set up for itself; optionally a new session.
class SpawnAttr {
public:
    // Ignored signals and the blocked mask survive exec, so without these settings a program could
    // start with, say, SIGPIPE ignored. Each attribute takes effect only if its flag is set.
    explicit SpawnAttr(bool newSession) {
        posix_spawnattr_init(&attr_);
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attr_, &none);
        posix_spawnattr_setsigdefault(&attr_, &all);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (newSession) flags |= POSIX_SPAWN_SETSID;
        posix_spawnattr_setflags(&attr_, flags);
    }
    ~SpawnAttr() { posix_spawnattr_destroy(&attr_); }
    const posix_spawnattr_t* get() const { return &attr_; }

private:
    posix_spawnattr_t attr_;
};

int waitForExit(pid_t pid) {
    int status = 0;
    // An interrupted wait is retried, otherwise the child would stay unreaped.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

Outcome<Done> launchDetached(const std::vector<std::string>& argv, Output output) {
    if (argv.empty()) return Outcome<Done>::failure(launchErrorText(ENOENT));
    SpawnAttr attr(true);
    auto args = argvPointers(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With Output::Inherited no action touches descriptors 0 to 2, so the child shares the host's.
    if (output == Output::Discarded) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // The launched program gets none of the host's other open files.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, attr.get(), args.data(), childEnvironment());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return Outcome<Done>::failure(launchErrorText(rc));
    // Without a wait the exited child would remain a zombie. The thread holds only a copy of pid,
    // so it depends on nothing in this frame.
    std::thread([pid] { waitForExit(pid); }).detach();
    return done();
}

Outcome<CapturedRun> runCaptured(const std::vector<std::string>& argv) {
    using Result = Outcome<CapturedRun>;
    if (argv.empty()) return Result::failure(launchErrorText(ENOENT));
    int fds[2];
    // Close-on-exec keeps a program spawned concurrently on another thread from inheriting the
    // write end and delaying end of stream here.
    if (::pipe2(fds, O_CLOEXEC) != 0) return Result::failure(lastOsError().text);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    SpawnAttr attr(false);
    auto args = argvPointers(argv);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, attr.get(), args.data(), childEnvironment());
    // Done before rc is checked so that both outcomes release it. The host's write end must also
    // be closed before reading, or read would never report end of stream.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return Result::failure(launchErrorText(rc));
    }
    CapturedRun run;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        run.output.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    // Waiting comes after draining: a child blocked on a full pipe could not exit.
    run.exitCode = waitForExit(pid);
    return Result::success(std::move(run));
}

}  // namespace qz::platform::posix
