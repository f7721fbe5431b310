#pragma once
// Forcibly ending every process of the current user that runs a given
// program, the way the system's kill utility does it by image name.

#include <string_view>

namespace qz::platform {

// Ends by force every process whose program name is exactly `imageName` and
// waits for the kill to be done. Best effort: no match, or a failure to end
// a process, is not reported.
//  - Windows: runs `taskkill /F /IM {imageName}` without a console, then
//    waits, briefly (2 s at most), until the processes it ended are gone.
//  - POSIX: SIGKILL to every process of this user (never the caller) whose
//    executable's file name is `imageName`, or, for a script run by an
//    interpreter, whose script's file name is; never a substring match on
//    the command line. Then waits, briefly, until those processes are gone.
void killByImageName(std::string_view imageName);

}  // namespace qz::platform
