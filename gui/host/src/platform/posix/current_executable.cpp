#include "platform/current_executable.h"

#include <unistd.h>

#include <vector>

#include "platform/io_error.h"

namespace qz::platform {

ExecutablePath currentExecutable() {
    std::vector<char> buffer(512);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {false, {}, lastOsError().text};
        if (static_cast<size_t>(n) < buffer.size()) return {true, std::string(buffer.data(), static_cast<size_t>(n)), {}};
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace qz::platform
