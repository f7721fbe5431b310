#include "core/daemon/run_daemon.h"

#include <thread>

#include "core/daemon/daemon_path.h"
#include "core/text.h"

namespace qz::core {
namespace {

void readToEnd(platform::OwnedHandle& pipe, std::string& into) {
    if (!pipe.valid()) return;
    char buffer[65536];
    for (long long n; (n = platform::readSome(pipe, buffer, sizeof buffer)) > 0;) {
        into.append(buffer, static_cast<std::size_t>(n));
    }
    pipe.close();
}

}  // namespace

CapturedOutput drainOutput(platform::ChildProcess& child) {
    CapturedOutput captured;
    // Standard error on its own thread, so a child that fills one pipe while
    // the host reads the other can never stall.
    std::thread errReader([&] { readToEnd(child.stderrPipe(), captured.err); });
    readToEnd(child.stdoutPipe(), captured.out);
    errReader.join();
    return captured;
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

    const CapturedOutput captured = drainOutput(launched.value());
    const platform::ExitStatus status = launched.value().wait();
    if (captured.out.empty() && !status.success()) return CommandResult::failure(lossyUtf8(captured.err));
    return CommandResult::success(lossyUtf8(captured.out));
}

}  // namespace qz::core
