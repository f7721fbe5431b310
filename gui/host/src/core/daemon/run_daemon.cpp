/*
 * Runs one daemon subcommand and blocks the calling thread until it is over. runDaemon launches
 * the child with both output pipes and gives it to finishRun, where two threads each fill their
 * own string while the caller waits for the exit. The collected texts and the exit status then
 * decide the result.
 */
#include "core/daemon/run_daemon.h"

#include <thread>

#include "core/daemon/child_output.h"
#include "core/daemon/daemon_path.h"
#include "core/text.h"

namespace qz::core {
namespace {

// End of stream, expired grace and a read error all end the loop alike, and what was read before
// stays in the string.
void readToEnd(platform::OwnedHandle& pipe, std::string& into, const ChildExitClock& clock) {
    if (!pipe.valid()) return;
    char buffer[65536];
    for (long long n; (n = readChildOutput(pipe, buffer, sizeof buffer, clock)) > 0;) {
        into.append(buffer, static_cast<std::size_t>(n));
    }
    pipe.close();
}

}  // namespace

FinishedRun finishRun(platform::ChildProcess& child) {
    FinishedRun run;
    ChildExitClock clock;
    // Each pipe on its own thread, so a child that fills one pipe while the
    // host reads the other can never stall; the exit is awaited meanwhile.
    std::thread outReader([&] { readToEnd(child.stdoutPipe(), run.output.out, clock); });
    std::thread errReader([&] { readToEnd(child.stderrPipe(), run.output.err, clock); });
    run.status = child.wait();
    // Must come before the joins: the readers' grace starts here, and without it a pipe held open
    // by another process could block them for ever.
    clock.markExited();
    outReader.join();
    errReader.join();
    return run;
}

CommandResult runDaemon(const HostServices& services, const std::vector<std::string>& args) {
    const auto daemon = resolveDaemonPath(services);
    if (!daemon.ok()) return CommandResult::failure(daemon.error());

    platform::LaunchRequest request;
    request.program = daemon.value();
    request.args = args;
    request.in = platform::Stdio::null();
    request.out = platform::Stdio::pipe();
    request.err = platform::Stdio::pipe();
    auto launched = platform::launch(request);
    if (!launched.ok()) return CommandResult::failure("failed to launch daemon: " + launched.error());

    const FinishedRun run = finishRun(launched.value());
    // Output wins over the exit code: exit 1 with "{}" on standard output is a success, exit 1
    // with no output is a failure, and exit 0 with no output is a success with empty text.
    if (run.output.out.empty() && !run.status.success()) return CommandResult::failure(lossyUtf8(run.output.err));
    return CommandResult::success(lossyUtf8(run.output.out));
}

}  // namespace qz::core
