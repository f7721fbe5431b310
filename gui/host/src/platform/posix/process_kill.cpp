#include "platform/process_kill.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace qz::platform {
namespace {

namespace fs = std::filesystem;

std::string fileName(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Interpreters whose first non-option argument is the program they run.
bool isScriptInterpreter(const std::string& name) {
    static const char* const prefixes[] = {"python", "perl", "ruby", "node"};
    static const char* const shells[] = {"sh", "bash", "dash"};
    for (const char* p : prefixes) {
        if (name.rfind(p, 0) == 0) return true;
    }
    for (const char* s : shells) {
        if (name == s) return true;
    }
    return false;
}

std::vector<std::string> commandLine(const fs::path& procDir) {
    std::ifstream in(procDir / "cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> argv;
    std::string current;
    for (char c : raw) {
        if (c == '\0') {
            argv.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) argv.push_back(current);
    return argv;
}

// The program a process runs: its executable's file name, or for a script
// started through an interpreter, the script's file name.
bool runsProgram(const fs::path& procDir, std::string_view imageName) {
    std::error_code ec;
    std::string exe = fs::read_symlink(procDir / "exe", ec).string();
    if (ec) return false;  // gone, a kernel thread, or not ours to inspect
    const std::string deleted = " (deleted)";
    if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0) {
        exe.resize(exe.size() - deleted.size());
    }
    const std::string exeName = fileName(exe);
    if (exeName == imageName) return true;
    if (!isScriptInterpreter(exeName)) return false;
    const auto argv = commandLine(procDir);
    for (std::size_t i = 1; i < argv.size(); ++i) {
        if (!argv[i].empty() && argv[i][0] == '-') continue;
        return fileName(argv[i]) == imageName;
    }
    return false;
}

// True while the process exists and has not yet died (a zombie is dead).
bool stillRunning(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return false;
    const char state = stat[close + 2];
    return state != 'Z' && state != 'X';
}

}  // namespace

void killByImageName(std::string_view imageName) {
    const uid_t me = ::geteuid();
    const pid_t self = ::getpid();
    std::vector<pid_t> killed;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        struct stat st{};
        if (pid == self || ::stat(entry.path().c_str(), &st) != 0 || st.st_uid != me) continue;
        if (!runsProgram(entry.path(), imageName)) continue;
        if (::kill(pid, SIGKILL) == 0) killed.push_back(pid);
    }
    // SIGKILL is delivered asynchronously; give the kernel a moment so a
    // following start does not meet the process still alive.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (pid_t pid : killed) {
        while (stillRunning(pid) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

}  // namespace qz::platform
