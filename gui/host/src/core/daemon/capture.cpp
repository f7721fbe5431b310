/*
 * Starts the capture supervisor as a separate process and stops daemon processes by image name.
 * The two functions share no state: startCapture keeps no handle or process id for later, which is
 * why stopCapture works by name. Only an unresolved daemon path or a failed launch makes
 * startCapture fail; trouble with the lock or the log files does not stop it.
 */
#include "core/daemon/capture.h"

#include <optional>
#include <string>

#include "core/daemon/capture_lock.h"
#include "core/daemon/capture_log.h"
#include "core/files/data_folder.h"
#include "platform/process.h"
#include "platform/process_kill.h"

namespace qz::core {

CommandResult startCapture(const HostServices& services, const UnixClock& now) {
    const auto daemon = resolveDaemonPath(services);
    if (!daemon.ok()) return CommandResult::failure(daemon.error());

    // Without a data folder only the lock cleanup is skipped. An empty clock function would throw
    // if called, hence the test of now.
    if (const auto folder = resolveDataFolder(); folder.ok()) {
        removeStaleCaptureLock(folder.value(), now ? now() : unixSecondsNow());
    }

    // Two append handles, so output and error writes both land at the end.
    std::optional<platform::OwnedHandle> outLog = openDaemonLog();
    std::optional<platform::OwnedHandle> errLog = openDaemonLog();
    const bool logging = outLog && errLog;
    // If only one handle opened, it is dropped too, so output and error never go to different
    // places.
    if (!logging) {
        outLog.reset();
        errLog.reset();
    }

    platform::LaunchRequest request;
    request.program = daemon.value();
    request.args = {"supervise"};
    request.in = platform::Stdio::null();
    request.out = logging ? platform::Stdio::to(*outLog) : platform::Stdio::null();
    request.err = logging ? platform::Stdio::to(*errLog) : platform::Stdio::null();
    auto launched = platform::launch(request);
    if (!launched.ok()) {
        appendStartCaptureLog("start_capture: spawn ERR " + launched.error());
        return CommandResult::failure("failed to start capture: " + launched.error());
    }
    appendStartCaptureLog("start_capture: spawned daemon supervise pid=" + std::to_string(launched.value().id()));
    launched.value().release();
    return CommandResult::success(nullptr);  // the host's log handles close here
}

CommandResult stopCapture(std::string_view imageName) {
    // The result is not looked at, so the answer is success even when no such process was running.
    platform::killByImageName(imageName);
    return CommandResult::success(nullptr);
}

}  // namespace qz::core
