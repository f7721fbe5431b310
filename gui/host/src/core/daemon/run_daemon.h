#pragma once
// run_daemon: one daemon subcommand run to completion, its standard output
// handed back as text.

#include <cstddef>
#include <string>
#include <vector>

#include "core/commands/command_result.h"
#include "core/commands/host_services.h"
#include "platform/process.h"

namespace qz::core {

// The most a one-shot run's standard output, and its standard error, may
// hold: far beyond any subcommand's answer, and small enough that the
// copies of an answer on its way to the page (about ten at the peak, most
// of them the web channel's) stay within a few hundred MiB.
inline constexpr std::size_t kMaxRunOutputBytes = std::size_t{16} << 20;
inline const std::string kRunOutputTooLarge = "daemon output is larger than " + std::to_string(kMaxRunOutputBytes) +
                                              " bytes";
inline const std::string kRunErrorTooLarge = "daemon error output is larger than " +
                                             std::to_string(kMaxRunOutputBytes) + " bytes";

// Both standard streams of a child, read to their ends. A stream that
// would pass kMaxRunOutputBytes is not read further: its text is dropped,
// `...TooLarge` set and the host's end of its pipe closed at once, so the
// child's next write to it fails (a broken pipe) instead of filling memory.
struct CapturedOutput {
    std::string out;
    std::string err;
    bool outTooLarge = false;
    bool errTooLarge = false;
};

struct FinishedRun {
    CapturedOutput output;
    platform::ExitStatus status;
};

// Reads the child's output and error pipes concurrently while waiting for its
// exit, with no time limit. Each pipe is read to its end, to
// kMaxRunOutputBytes, or until the child has been gone for kOutputAfterExit
// (a process it left behind may hold the pipes open, quiet or writing): what
// arrived by then is the output. So once the child has exited, the run ends
// within kOutputAfterExit plus one kOutputPoll.
FinishedRun finishRun(platform::ChildProcess& child);

// Starts the daemon with `args` (standard input from the null device), reads
// both pipes, waits for the exit with no time limit (output held open past the
// exit is cut off as finishRun says). Resolves with the
// standard output, decoded as lossy UTF-8 and untrimmed; rejects with the
// standard error text only when the output is empty and the exit code is not
// 0. Output past the limit rejects with kRunOutputTooLarge, or, where the
// standard error would be the answer, kRunErrorTooLarge. Launch failures:
// "cannot resolve daemon resource: {error}",
// "failed to launch daemon: {error}".
CommandResult runDaemon(const HostServices& services, const std::vector<std::string>& args);

}  // namespace qz::core
