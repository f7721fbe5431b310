#include "platform/posix/proc_entry.h"

#include <vector>

#include "platform/file_io.h"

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
    const std::string raw = readProcFile(procDir / "cmdline");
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

}  // namespace

std::string readProcFile(const fs::path& file) {
    // Read with the system's calls: a stream would throw from its buffer's
    // refill when the read fails, which for a process that has just ended
    // is routine.
    auto read = readWholeFile(file);
    return read.ok() ? std::move(read.value()) : std::string();
}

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
    const bool throughEnv = exeName == "env";
    if (!throughEnv && !isScriptInterpreter(exeName)) return false;
    const auto argv = commandLine(procDir);
    std::size_t i = 1;
    if (throughEnv) {
        // A script whose #! line is "/usr/bin/env python3" runs as env until
        // env has started its interpreter (a moment the kill must not miss):
        // env's options and variables, then the interpreter, then the script.
        while (i < argv.size() && (argv[i].empty() || argv[i][0] == '-' || argv[i].find('=') != std::string::npos)) ++i;
        if (i >= argv.size() || !isScriptInterpreter(fileName(argv[i]))) return false;
        ++i;
    }
    for (; i < argv.size(); ++i) {
        if (!argv[i].empty() && argv[i][0] == '-') continue;
        return fileName(argv[i]) == imageName;
    }
    return false;
}

bool stillRunning(const fs::path& procDir) {
    const std::string stat = readProcFile(procDir / "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return false;
    const char state = stat[close + 2];
    return state != 'Z' && state != 'X';
}

}  // namespace qz::platform
