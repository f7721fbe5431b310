#include "platform/thread_name.h"

#include <pthread.h>

namespace qz::platform {

void setCurrentThreadName(const std::string& name) {
    // Linux keeps at most 15 characters; longer names are cut, not refused.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

}  // namespace qz::platform
