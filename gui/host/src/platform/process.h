#pragma once
// Starting a child process with redirected standard handles, reading its
// pipes, waiting for it or letting it run on. No console window ever appears
// for a child. One implementation per system.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outcome.h"

namespace qz::platform {

// A handle the host owns (a pipe's read end, a file opened for appending);
// closed when destroyed.
class OwnedHandle {
public:
#ifdef _WIN32
    using Native = void*;
#else
    using Native = int;
#endif
    OwnedHandle() = default;
    explicit OwnedHandle(Native native) : native_(native) {}
    OwnedHandle(OwnedHandle&& other) noexcept : native_(other.release()) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept;
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { close(); }

    bool valid() const;
    Native native() const { return native_; }
    Native release();
    void close();

private:
#ifdef _WIN32
    Native native_ = nullptr;
#else
    Native native_ = -1;
#endif
};

// Reads what is available, up to `size` bytes: the byte count, 0 at the end
// of the stream, or -1 on a read error.
long long readSome(OwnedHandle& handle, char* buffer, std::size_t size);

// As readSome, but waits at most `timeoutMs` for something to arrive:
// kReadTimedOut when nothing did (the stream is still open).
inline constexpr long long kReadTimedOut = -2;
long long readSomeWithin(OwnedHandle& handle, char* buffer, std::size_t size, int timeoutMs);

// Writes every byte; false on the first failure.
bool writeAll(OwnedHandle& handle, std::string_view bytes);

// Opens a file for appending, creating it when absent, with reading, writing
// and deleting shared with other processes. The handle may be given to a
// child as its standard output or error. Fails with the system's error text.
Outcome<OwnedHandle> openForAppend(const std::filesystem::path& path);

// Where one of the child's standard handles goes.
struct Stdio {
    enum class Kind { Null, Pipe, Inherit, File } kind = Kind::Null;
    const OwnedHandle* file = nullptr;  // for Kind::File; the host keeps its own copy

    static Stdio null() { return {Kind::Null, nullptr}; }
    static Stdio pipe() { return {Kind::Pipe, nullptr}; }
    static Stdio inherit() { return {Kind::Inherit, nullptr}; }
    static Stdio to(const OwnedHandle& f) { return {Kind::File, &f}; }
};

struct LaunchRequest {
    std::filesystem::path program;
    std::vector<std::string> args;  // UTF-8; each one reaches the child unchanged
    Stdio in = Stdio::null();
    Stdio out = Stdio::null();
    Stdio err = Stdio::null();
    // Starts the child in a session of its own (POSIX), so that it outlives
    // the host and whatever terminal or session the host belonged to.
    bool ownSession = false;
};

struct ExitStatus {
    bool exited = false;    // ended through exit (false: killed by a signal)
    std::int64_t code = 0;  // exit code, or the signal number
    bool success() const { return exited && code == 0; }
};

// The short name of a signal ("SIGKILL"), where the system's C library knows
// it; nullopt otherwise (and always on Windows, which has no signals).
std::optional<std::string> signalName(std::int64_t signal);

// A started child. Dropping it without wait() lets it run on (as release()).
class ChildProcess {
public:
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(const ChildProcess&) = delete;
    ~ChildProcess();

    std::uint64_t id() const { return id_; }
    // The read ends of the pipes asked for (invalid for other kinds).
    OwnedHandle& stdoutPipe() { return stdout_; }
    OwnedHandle& stderrPipe() { return stderr_; }

    // Waits for the child to exit, with no time limit.
    ExitStatus wait();
    // Lets the child run on: the host keeps no handle to it and never waits
    // for it (on POSIX a background thread reaps it when it ends).
    void release();

private:
    friend struct Launcher;
    ChildProcess() = default;
    std::uint64_t id_ = 0;
    std::intptr_t process_ = 0;  // the process handle on Windows; unused on POSIX
    bool settled_ = false;       // waited for or released
    OwnedHandle stdout_;
    OwnedHandle stderr_;
};

// Starts `request.program` directly (never through a shell), with the host's
// own working directory and environment and no console window. Fails with
// "program not found" for a program that does not exist, kNulByteInArgument
// for a program path or argument holding a NUL byte, else the system's text.
Outcome<ChildProcess> launch(const LaunchRequest& request);

inline constexpr const char* kNulByteInArgument = "nul byte found in provided data";

inline bool hasNulByte(const LaunchRequest& request) {
    if (request.program.native().find(std::filesystem::path::value_type{}) !=
        std::filesystem::path::string_type::npos) {
        return true;
    }
    for (const auto& arg : request.args) {
        if (arg.find('\0') != std::string::npos) return true;
    }
    return false;
}

}  // namespace qz::platform
