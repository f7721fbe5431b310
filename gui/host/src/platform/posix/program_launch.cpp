#include "platform/posix/program_launch.h"

#include "platform/posix/spawn.h"
#include "platform/process.h"

namespace qz::platform::posix {
namespace {

// The request for `argv`, its program looked up on PATH.
LaunchRequest requestFor(const std::vector<std::string>& argv) {
    LaunchRequest request;
    request.program = argv.front();
    request.args.assign(argv.begin() + 1, argv.end());
    return request;
}

}  // namespace

Outcome<Done> launchDetached(const std::vector<std::string>& argv, Output output) {
    if (argv.empty()) return Outcome<Done>::failure("program not found");
    LaunchRequest request = requestFor(argv);
    const Stdio stdio = output == Output::Discarded ? Stdio::null() : Stdio::inherit();
    request.in = request.out = request.err = stdio;
    request.ownSession = true;
    auto started = spawnChild(request, ProgramLookup::OnPath);
    if (!started.ok()) return Outcome<Done>::failure(started.error());
    started.value().release();
    return done();
}

Outcome<CapturedRun> runCaptured(const std::vector<std::string>& argv) {
    using Result = Outcome<CapturedRun>;
    if (argv.empty()) return Result::failure("program not found");
    LaunchRequest request = requestFor(argv);
    request.out = Stdio::pipe();
    auto started = spawnChild(request, ProgramLookup::OnPath);
    if (!started.ok()) return Result::failure(started.error());
    ChildProcess& child = started.value();
    CapturedRun run;
    char buffer[4096];
    for (long long n; (n = readSome(child.stdoutPipe(), buffer, sizeof buffer)) > 0;) {
        run.output.append(buffer, static_cast<size_t>(n));
    }
    child.stdoutPipe().close();
    const ExitStatus status = child.wait();
    run.exitCode = status.exited ? static_cast<int>(status.code) : -1;
    return Result::success(std::move(run));
}

}  // namespace qz::platform::posix
