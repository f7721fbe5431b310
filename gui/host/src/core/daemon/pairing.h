#pragma once
// run_pair: the daemon's `pair` subcommand, its output lines streamed to the
// page as `pair://line` events and its end as one `pair://done`.

#include <optional>
#include <string>
#include <vector>

#include "core/commands/command_result.h"
#include "core/commands/host_services.h"
#include "platform/process.h"

namespace qz::core {

inline constexpr const char* kPairLineEvent = "pair://line";
inline constexpr const char* kPairDoneEvent = "pair://done";

// `pair`, then `--profile {profile}` only when the profile is present, not
// empty and not exactly "anniversary" (case-sensitive).
std::vector<std::string> pairArguments(const std::optional<std::string>& profile);

// Starts the child (standard error to the null device), hands it to its own
// pairing worker thread and answers null at once. Launch failures:
// "cannot resolve daemon resource: {error}", "failed to launch daemon: {error}",
// "daemon produced no stdout".
CommandResult runPair(const HostServices& services, const std::optional<std::string>& profile);

// The pairing worker's body: reads the child's output through an 8192-byte
// buffer and emits every non-blank trimmed line, stopping at the end, a read
// error, a line that is not UTF-8 or one longer than kMaxPairLineBytes, or
// kOutputAfterExit after the child's exit (a process it left behind may hold
// the output open, quiet or writing); closes the pipe, waits for the exit
// (no time limit) and emits `pair://done` once.
void runPairWorker(platform::ChildProcess child, const std::function<void(const std::string&, const Json&)>& emitEvent);

}  // namespace qz::core
