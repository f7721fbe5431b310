/*
 * Reads the /proc/self/exe link, growing the buffer until the whole target fits.
 */
#include "platform/current_executable.h"

#include <unistd.h>

#include <vector>

#include "platform/io_error.h"

namespace qz::platform {

Outcome<std::string> currentExecutable() {
    std::vector<char> buffer(512);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return Outcome<std::string>::failure(lastOsError().text);
        // readlink cuts silently, so 512 bytes in a 512-byte buffer may be incomplete; only a
        // shorter count proves the end.
        if (static_cast<size_t>(n) < buffer.size()) {
            return Outcome<std::string>::success(std::string(buffer.data(), static_cast<size_t>(n)));
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace qz::platform
