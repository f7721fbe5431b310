#include "platform/io_error.h"

#include <cerrno>
#include <cstring>

namespace qz::platform {

IoError osError(long code) {
    char buf[256];
    // The GNU strerror_r returns the message (not always in buf); the POSIX
    // one fills buf. Both are handled by the overloads below.
    struct Pick {
        static const char* from(int rc, const char* b) { return rc == 0 ? b : "Unknown error"; }
        static const char* from(const char* msg, const char*) { return msg; }
    };
    const char* msg = Pick::from(strerror_r(static_cast<int>(code), buf, sizeof buf), buf);
    return {code == ENOENT, std::string(msg) + " (os error " + std::to_string(code) + ")"};
}

IoError lastOsError() { return osError(errno); }

}  // namespace qz::platform
