#pragma once
// Starting programs found on PATH with an argument vector (never a shell),
// for the file-manager and browser stand-ins of this system. They start
// their programs as platform::launch does (spawn.h), looked up on PATH.

#include <string>
#include <vector>

#include "platform/outcome.h"

namespace qz::platform::posix {

enum class Output {
    Inherited,  // the host's own standard handles
    Discarded,  // standard input, output and error on /dev/null
};

// Starts the program in a session of its own and does not wait for it; a
// detached thread reaps it when it exits. Fails with the launch error's text.
Outcome<Done> launchDetached(const std::vector<std::string>& argv, Output output = Output::Inherited);

struct CapturedRun {
    int exitCode = -1;   // -1 when it ended by a signal
    std::string output;  // its standard output
};

// Runs the program to its end with standard input and error on /dev/null,
// collecting its standard output. For short queries that bound their own
// running time (a D-Bus call with a reply timeout). Fails with the launch
// error's text.
Outcome<CapturedRun> runCaptured(const std::vector<std::string>& argv);

}  // namespace qz::platform::posix
