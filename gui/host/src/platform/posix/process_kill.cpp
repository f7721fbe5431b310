#include "platform/process_kill.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/proc_entry.h"

namespace qz::platform {

void killByImageName(std::string_view imageName) {
    namespace fs = std::filesystem;
    const uid_t me = ::geteuid();
    const pid_t self = ::getpid();
    std::vector<pid_t> killed;
    // Stepped with error codes: nothing in the scan may throw (a throwing
    // step would end the program as it stops capture).
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        struct stat st {};
        if (pid == self || ::stat(entry.path().c_str(), &st) != 0 || st.st_uid != me) continue;
        if (!runsProgram(entry.path(), imageName)) continue;
        if (::kill(pid, SIGKILL) == 0) killed.push_back(pid);
    }
    // SIGKILL is delivered asynchronously; give the kernel a moment so a
    // following start does not meet the process still alive.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (pid_t pid : killed) {
        while (stillRunning(fs::path("/proc") / std::to_string(pid)) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

}  // namespace qz::platform
