/*
 * Runs a pairing in the background. runPair launches the child with its output piped and hands it
 * to a detached thread, so the caller gets its answer without waiting for output. That thread runs
 * runPairWorker, which reads chunks, feeds them to the line reader and emits the lines, while a
 * second thread waits for the exit. The done event follows once both have ended.
 */
#include "core/daemon/pairing.h"

#include <thread>

#include "core/daemon/child_output.h"
#include "core/daemon/daemon_lines.h"
#include "core/daemon/daemon_path.h"

namespace qz::core {

std::vector<std::string> pairArguments(const std::optional<std::string>& profile) {
    std::vector<std::string> args{"pair"};
    if (profile && !profile->empty() && *profile != "anniversary") {
        args.push_back("--profile");
        args.push_back(*profile);
    }
    return args;
}

void runPairWorker(platform::ChildProcess child,
                   const std::function<void(const std::string&, const Json&)>& emitEvent) {
    const auto emit = [&](const std::string& event, const Json& payload) {
        if (emitEvent) emitEvent(event, payload);
    };
    // The exit is awaited beside the reading, so output a left-behind process
    // holds open past the exit cannot keep pair://done from coming.
    ChildExitClock clock;
    // This thread uses child and clock by reference, so it must be joined before either goes out
    // of scope.
    std::thread waiter([&] {
        child.wait();
        clock.markExited();
    });
    {
        // Taken out of the child so that the end of this block closes it before the join. After an
        // early stop, a child still writing then gets an error instead of blocking on a full pipe
        // and never exiting.
        platform::OwnedHandle pipe = std::move(child.stdoutPipe());
        PairLineReader reader([&](const std::string& line) { emit(kPairLineEvent, line); });
        char buffer[8192];
        for (;;) {
            const long long n = readChildOutput(pipe, buffer, sizeof buffer, clock);
            if (n < 0) break;  // a read error ends the stream; a partial line is dropped
            if (n == 0) {
                reader.finish();
                break;
            }
            if (!reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)))) break;
        }
    }  // the read end closes here
    waiter.join();
    emit(kPairDoneEvent, nullptr);
}

CommandResult runPair(const HostServices& services, const std::optional<std::string>& profile) {
    const auto daemon = resolveDaemonPath(services);
    if (!daemon.ok()) return CommandResult::failure(daemon.error());

    platform::LaunchRequest request;
    request.program = daemon.value();
    request.args = pairArguments(profile);
    request.in = platform::Stdio::inherit();
    request.out = platform::Stdio::pipe();
    request.err = platform::Stdio::null();
    auto launched = platform::launch(request);
    if (!launched.ok()) return CommandResult::failure("failed to launch daemon: " + launched.error());
    if (!launched.value().stdoutPipe().valid()) {
        launched.value().release();
        return CommandResult::failure("daemon produced no stdout");
    }
    // std::thread keeps its own child and its own copy of emitEvent, so the worker does not depend
    // on runPair's locals or on services after the return.
    std::thread(runPairWorker, std::move(launched.value()), services.emitEvent).detach();
    return CommandResult::success(nullptr);
}

}  // namespace qz::core
