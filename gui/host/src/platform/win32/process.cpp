#include "platform/process.h"
#include "platform/win32/wide_text.h"

#include "platform/child_environment.h"
#include "platform/io_error.h"

#include <windows.h>

#include <algorithm>
#include <memory>

namespace qz::platform {
namespace {

// Appends one argument quoted by the rules the C runtime's parser undoes:
// quotes only when needed; backslashes doubled only before a quote.
void appendQuoted(std::wstring& line, const std::wstring& arg) {
    // An empty argument must still be quoted, as "", or it would vanish from the child's argument
    // list.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    for (auto it = arg.begin();; ++it) {
        std::size_t backslashes = 0;
        while (it != arg.end() && *it == L'\\') {
            ++it;
            ++backslashes;
        }
        if (it == arg.end()) {
            line.append(backslashes * 2, L'\\');
            break;
        }
        // Here 2n+1 backslashes stand for n literal ones plus an escaped quote: one backslash
        // before a quote becomes three.
        if (*it == L'"') {
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        line += *it;
    }
    line += L'"';
}

HANDLE inheritableNul() {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0,
                       nullptr);
}

// Handles of one launch; the child's ends are closed once it has started.
struct LaunchHandles {
    // Starts as INVALID_HANDLE_VALUE because that is how CreateFileW reports failure; opened on
    // first need and shared by the slots that ask for the null device.
    HANDLE null = INVALID_HANDLE_VALUE;
    // Indexed by slot: 0 input, 1 output, 2 error. These are borrowed; closeAfter or duplicated
    // owns the handle behind each entry.
    HANDLE child[3] = {nullptr, nullptr, nullptr};
    // Owned here until launch moves them out and nulls the entries; a failed launch leaves them
    // for the destructor.
    HANDLE parentRead[3] = {nullptr, nullptr, nullptr};
    std::vector<HANDLE> closeAfter;
    std::vector<HANDLE> duplicated;  // inheritable copies of the host's handles

    ~LaunchHandles() {
        for (HANDLE h : closeAfter) CloseHandle(h);
        for (HANDLE h : duplicated) CloseHandle(h);
        for (HANDLE h : parentRead) {
            if (h) CloseHandle(h);
        }
    }
};

// An inheritable duplicate of a handle the host keeps for itself.
HANDLE inheritableCopy(LaunchHandles& hs, HANDLE source) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), source, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
        return nullptr;
    }
    hs.duplicated.push_back(copy);
    return copy;
}

// Fills hs.child[slot] and returns 0, or returns the Windows error code that stops the launch.
// Handles already opened stay in hs for its destructor.
DWORD prepare(LaunchHandles& hs, int slot, const Stdio& stdio) {
    switch (stdio.kind) {
    case Stdio::Kind::Inherit: {
        const DWORD which[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
        const HANDLE own = GetStdHandle(which[slot]);
        // A windowed host usually has none: the child then gets none either.
        if (own != nullptr && own != INVALID_HANDLE_VALUE) hs.child[slot] = inheritableCopy(hs, own);
        return 0;
    }
    case Stdio::Kind::File:
        // Needs stdio.file to be set. The copy leaves the caller's own handle as it was, still
        // open and with its inherit flag unchanged.
        hs.child[slot] = inheritableCopy(hs, stdio.file->native());
        return hs.child[slot] ? 0 : GetLastError();
    case Stdio::Kind::Null:
        if (hs.null == INVALID_HANDLE_VALUE) {
            hs.null = inheritableNul();
            if (hs.null == INVALID_HANDLE_VALUE) return GetLastError();
            hs.closeAfter.push_back(hs.null);
        }
        hs.child[slot] = hs.null;
        return 0;
    case Stdio::Kind::Pipe: {
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        HANDLE readEnd = nullptr, writeEnd = nullptr;
        // The attributes make both ends inheritable, which is why the host's end has the flag
        // cleared below.
        if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return GetLastError();
        // Only the child's end is inherited.
        if (slot == 0) {
            SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
            hs.child[0] = readEnd;
            hs.closeAfter.push_back(readEnd);
            // The host keeps no write end for standard input: it closes when launch returns, so
            // the child reads end of stream at once.
            hs.closeAfter.push_back(writeEnd);
        } else {
            SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
            hs.child[slot] = writeEnd;
            hs.closeAfter.push_back(writeEnd);
            hs.parentRead[slot] = readEnd;
        }
        return 0;
    }
    }
    return 0;
}

}  // namespace

OwnedHandle& OwnedHandle::operator=(OwnedHandle&& other) noexcept {
    // Without this check, self-assignment would close the handle and then keep nothing.
    if (this != &other) {
        close();
        native_ = other.release();
    }
    return *this;
}

// Both values count as empty because Windows calls differ in which one they return on failure.
bool OwnedHandle::valid() const { return native_ != nullptr && native_ != INVALID_HANDLE_VALUE; }

// Hands the handle to the caller, who must close it from then on.
OwnedHandle::Native OwnedHandle::release() {
    const Native n = native_;
    native_ = nullptr;
    return n;
}

void OwnedHandle::close() {
    if (valid()) CloseHandle(native_);
    native_ = nullptr;
}

// Returns the number of bytes read, 0 at the end of the stream or -1 on error. One call may return
// less than size; the cap of 1u << 30 keeps the count within a DWORD.
long long readSome(OwnedHandle& handle, char* buffer, std::size_t size) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (ReadFile(handle.native(), buffer, want, &got, nullptr)) return got;
    // The writer closed its end: that is the end of the stream.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

long long readSomeWithin(OwnedHandle& handle, char* buffer, std::size_t size, int timeoutMs) {
    // Anonymous pipes have no overlapped reads: look into the pipe until
    // something is there, its writer is gone, or the time is up.
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(handle.native(), nullptr, 0, nullptr, &available, nullptr)) {
            return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
        }
        // Asking for no more than is already there keeps ReadFile from blocking past the deadline:
        // with 100 bytes waiting and a 4096-byte buffer, it asks for 100. Data is checked before
        // the time, so bytes present at the deadline are still delivered.
        if (available > 0) return readSome(handle, buffer, std::min<std::size_t>(size, available));
        if (GetTickCount64() >= deadline) return kReadTimedOut;
        Sleep(10);
    }
}

// Repeats until the whole text is written, since one call may take only part. On false, some
// leading bytes may already have gone out; a write of zero bytes counts as failure so the loop
// cannot spin.
bool writeAll(OwnedHandle& handle, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD wrote = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!WriteFile(handle.native(), bytes.data(), chunk, &wrote, nullptr) || wrote == 0) return false;
        bytes.remove_prefix(wrote);
    }
    return true;
}

// Windows exit codes carry no signal number, so there is never a name to give.
std::optional<std::string> signalName(std::int64_t) { return std::nullopt; }

Outcome<OwnedHandle> openForAppend(const std::filesystem::path& path) {
    const HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return Outcome<OwnedHandle>::failure(osError(static_cast<long>(GetLastError())).text);
    return Outcome<OwnedHandle>::success(OwnedHandle(h));
}

struct Launcher {
    static ChildProcess make(const PROCESS_INFORMATION& pi, OwnedHandle out, OwnedHandle err) {
        ChildProcess child;
        child.id_ = pi.dwProcessId;
        child.process_ = reinterpret_cast<std::intptr_t>(pi.hProcess);
        child.stdout_ = std::move(out);
        child.stderr_ = std::move(err);
        return child;
    }
};

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : id_(other.id_),
      process_(other.process_),
      settled_(other.settled_),
      stdout_(std::move(other.stdout_)),
      stderr_(std::move(other.stderr_)) {
    other.process_ = 0;
    other.settled_ = true;
}

ChildProcess::~ChildProcess() {
    if (!settled_) release();
    if (process_) CloseHandle(reinterpret_cast<HANDLE>(process_));
}

// Blocks without limit and does not read the pipes: a child with piped output must be drained
// first, or it can stall on a full pipe while the host waits. The process handle stays open until
// the destructor or release.
ExitStatus ChildProcess::wait() {
    settled_ = true;
    const HANDLE process = reinterpret_cast<HANDLE>(process_);
    if (WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0) return {false, 0};
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) return {false, 0};
    // Widening an unsigned DWORD keeps large codes positive: 0xC0000005 arrives as 3221225477.
    return {true, static_cast<std::int64_t>(code)};
}

// Lets the child run on unwatched. The read ends close too, so its later writes to those pipes
// fail.
void ChildProcess::release() {
    stdout_.close();
    stderr_.close();
    settled_ = true;
    if (process_) CloseHandle(reinterpret_cast<HANDLE>(process_));
    process_ = 0;
}

Outcome<ChildProcess> launch(const LaunchRequest& request) {
    // An argument is text up to its end: one with a NUL inside would reach
    // the program cut short, so it is refused instead.
    if (hasNulByte(request)) return Outcome<ChildProcess>::failure(kNulByteInArgument);
    LaunchHandles hs;
    const Stdio* slots[3] = {&request.in, &request.out, &request.err};
    for (int i = 0; i < 3; ++i) {
        if (const DWORD err = prepare(hs, i, *slots[i]))
            return Outcome<ChildProcess>::failure(osError(static_cast<long>(err)).text);
    }

    // The child inherits exactly its three standard handles, however many
    // other launches run at the same time.
    std::vector<HANDLE> inherit;
    for (HANDLE h : hs.child) {
        if (h && std::find(inherit.begin(), inherit.end(), h) == inherit.end()) inherit.push_back(h);
    }
    SIZE_T attrSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &attrSize);
    std::unique_ptr<char[]> attrBuffer(new char[attrSize]);
    auto* attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attrBuffer.get());
    if (!InitializeProcThreadAttributeList(attrs, 1, 0, &attrSize)) {
        return Outcome<ChildProcess>::failure(osError(static_cast<long>(GetLastError())).text);
    }
    const bool restrictInheritance = !inherit.empty();
    if (restrictInheritance && !UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherit.data(),
                                                          inherit.size() * sizeof(HANDLE), nullptr, nullptr)) {
        const DWORD err = GetLastError();
        DeleteProcThreadAttributeList(attrs);
        return Outcome<ChildProcess>::failure(osError(static_cast<long>(err)).text);
    }

    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = hs.child[0];
    si.StartupInfo.hStdOutput = hs.child[1];
    si.StartupInfo.hStdError = hs.child[2];
    si.lpAttributeList = attrs;

    const std::wstring program = request.program.wstring();
    std::wstring commandLine;
    appendQuoted(commandLine, program);
    for (const auto& arg : request.args) {
        commandLine += L' ';
        appendQuoted(commandLine, widen(arg));
    }

    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr,
                                        restrictInheritance ? TRUE : FALSE,
                                        CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT,
                                        childEnvironmentBlock(), nullptr, &si.StartupInfo, &pi);
    const DWORD err = started ? 0 : GetLastError();
    DeleteProcThreadAttributeList(attrs);
    if (!started) {
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND)
            return Outcome<ChildProcess>::failure("program not found");
        return Outcome<ChildProcess>::failure(osError(static_cast<long>(err)).text);
    }
    CloseHandle(pi.hThread);
    OwnedHandle out(hs.parentRead[1]);
    OwnedHandle errPipe(hs.parentRead[2]);
    hs.parentRead[1] = hs.parentRead[2] = nullptr;
    return Outcome<ChildProcess>::success(Launcher::make(pi, std::move(out), std::move(errPipe)));
}

}  // namespace qz::platform
