#pragma once
// The one routine that starts a program on POSIX, behind platform::launch
// and the program launches of this folder (program_launch.h): the child's
// standard handles as the request says and no other descriptor of the
// host's, every signal at its default handling with nothing blocked, the
// environment the host was started with, the host's working folder, and
// optionally a session of its own.

#include "platform/outcome.h"
#include "platform/process.h"

namespace qz::platform::posix {

enum class ProgramLookup {
    AsGiven,  // the program path as it stands
    OnPath,   // a name without a '/' is looked up on PATH, as a shell would
};

// Starts the program of `request`. Fails with "program not found" for a
// program that does not exist (or, looked up, is not on PATH),
// kNulByteInArgument for a program or argument holding a NUL byte, else the
// system's text.
Outcome<ChildProcess> spawnChild(const LaunchRequest& request, ProgramLookup lookup);

// Moves a new close-on-exec descriptor that landed on 0, 1 or 2 (one of the
// host's own standard handles was closed) to 3 or above, close-on-exec, so
// that setting up a child's 0, 1 and 2 never overwrites a source that is
// still needed. Answers any other descriptor as it is, and -1 for an invalid
// one or one that could not be moved.
int moveHigh(int fd);

}  // namespace qz::platform::posix
