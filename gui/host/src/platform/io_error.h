#pragma once
// A failed operating-system call, as the page sees it: the system's message
// for the code followed by " (os error {code})". `notFound` marks the codes
// that mean the file, or a folder on its path, does not exist.

#include <string>

namespace qz::platform {

struct IoError {
    bool notFound = false;
    std::string text;
    bool tooLarge = false;  // a read refused for the file's size (readWholeFile)
};

// The error of the calling thread's last failed call (errno, GetLastError).
IoError lastOsError();

// The error for an explicit system code (errno value, Win32 error code).
IoError osError(long code);

}  // namespace qz::platform
