#pragma once
// run_daemon: one daemon subcommand run to completion, its standard output
// handed back as text.

#include <string>
#include <vector>

#include "core/commands/command_result.h"
#include "core/commands/host_services.h"
#include "platform/process.h"

namespace qz::core {

// Both standard streams of a child, read to their ends.
struct CapturedOutput {
    std::string out;
    std::string err;
};

struct FinishedRun {
    CapturedOutput output;
    platform::ExitStatus status;
};

// Reads the child's output and error pipes concurrently while waiting for its
// exit, with no time limit. Each pipe is read to its end, or until the child
// has been gone for kOutputAfterExit (a process it left behind may hold the
// pipes open): what arrived by then is the output.
FinishedRun finishRun(platform::ChildProcess& child);

// Starts the daemon with `args` (standard input from the null device), reads
// both pipes, waits for the exit with no time limit (output held open past the
// exit is cut off as finishRun says). Resolves with the
// standard output, decoded as lossy UTF-8 and untrimmed; rejects with the
// standard error text only when the output is empty and the exit code is not
// 0. Launch failures: "cannot resolve daemon resource: {error}",
// "failed to launch daemon: {error}".
CommandResult runDaemon(const HostServices& services, const std::vector<std::string>& args);

}  // namespace qz::core
