#pragma once
// What the kill by image name reads of one process's /proc entry: the
// program it runs and whether it is still alive. A process may end at any
// moment, between the listing of /proc and the open of one of its files or
// between that open and the read (which then fails with ESRCH); every such
// failure reads as "gone", never as an error or an exception.

#include <filesystem>
#include <string>
#include <string_view>

namespace qz::platform {

// Every byte of a file under /proc, or nothing when it cannot be read.
std::string readProcFile(const std::filesystem::path& file);

// Whether the process of `procDir` (/proc/<pid>) runs the program named
// `imageName`: its executable's file name (a replaced executable's
// " (deleted)" mark ignored), or, for a script started through an
// interpreter (python, perl, ruby, node, sh, bash, dash), the file name of
// the interpreter's first argument that is not an option.
bool runsProgram(const std::filesystem::path& procDir, std::string_view imageName);

// True while the process of `procDir` exists and has not yet died (a
// zombie is dead).
bool stillRunning(const std::filesystem::path& procDir);

}  // namespace qz::platform
