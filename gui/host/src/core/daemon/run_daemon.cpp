#include "core/daemon/run_daemon.h"

#include <thread>

#include "core/daemon/child_output.h"
#include "core/daemon/daemon_path.h"
#include "core/text.h"

namespace qz::core {
namespace {

void readToEnd(platform::OwnedHandle& pipe, std::string& into, bool& tooLarge, const ChildExitClock& clock) {
    if (!pipe.valid()) return;
    char buffer[65536];
    for (long long n; (n = readChildOutput(pipe, buffer, sizeof buffer, clock)) > 0;) {
        if (into.size() + static_cast<std::size_t>(n) > kMaxRunOutputBytes) {
            tooLarge = true;
            std::string().swap(into);  // nothing of it is answered: free it now, not at the exit
            break;
        }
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
    std::thread outReader([&] { readToEnd(child.stdoutPipe(), run.output.out, run.output.outTooLarge, clock); });
    std::thread errReader([&] { readToEnd(child.stderrPipe(), run.output.err, run.output.errTooLarge, clock); });
    run.status = child.wait();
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

    FinishedRun run = finishRun(launched.value());
    if (run.output.outTooLarge) return CommandResult::failure(kRunOutputTooLarge);
    if (run.output.out.empty() && !run.status.success()) {
        if (run.output.errTooLarge) return CommandResult::failure(kRunErrorTooLarge);
        return CommandResult::failure(toLossyUtf8(std::move(run.output.err)));
    }
    return CommandResult::success(toLossyUtf8(std::move(run.output.out)));
}

}  // namespace qz::core
