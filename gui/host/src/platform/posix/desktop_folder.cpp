#include "platform/desktop_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace qz::platform {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return fs::path(home);
    std::vector<char> buf(16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && *found->pw_dir != '\0') {
        return fs::path(found->pw_dir);
    }
    return std::nullopt;
}

fs::path configFolder(const fs::path& home) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return fs::path(xdg);
    return home / ".config";
}

// The value of one `XDG_DESKTOP_DIR="..."` line: "$HOME/..." or an absolute
// path, with backslash escapes inside the quotes. Other forms are ignored.
std::optional<fs::path> parseDesktopLine(const std::string& line, const fs::path& home) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos) return std::nullopt;
    static const std::string key = "XDG_DESKTOP_DIR";
    if (line.compare(i, key.size(), key) != 0) return std::nullopt;
    i = line.find_first_not_of(" \t", i + key.size());
    if (i == std::string::npos || line[i] != '=') return std::nullopt;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line[i] != '"') return std::nullopt;
    std::string value;
    bool closed = false;
    for (++i; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            value += line[++i];
        } else if (line[i] == '"') {
            closed = true;
            break;
        } else {
            value += line[i];
        }
    }
    if (!closed) return std::nullopt;
    static const std::string homeVar = "$HOME";
    if (value == homeVar) return home;
    if (value.compare(0, homeVar.size() + 1, homeVar + "/") == 0) {
        const std::string rest = value.substr(homeVar.size() + 1);
        return rest.empty() ? home : home / rest;
    }
    if (!value.empty() && value[0] == '/') return fs::path(value);
    return std::nullopt;
}

}  // namespace

Outcome<fs::path> desktopFolder() {
    const std::optional<fs::path> home = homeFolder();
    if (!home) return Outcome<fs::path>::failure("unknown path");
    std::optional<fs::path> desktop;
    std::ifstream dirs(configFolder(*home) / "user-dirs.dirs");
    std::string line;
    while (dirs && std::getline(dirs, line)) {
        if (auto p = parseDesktopLine(line, *home)) desktop = std::move(p);  // the last line wins
    }
    if (desktop) return Outcome<fs::path>::success(*desktop);
    // A desktop that was never set up has no Desktop folder yet, where the
    // system this stands in for always has one: make it, as the desktop's
    // own user-dirs tool would. Only this default under the home folder is
    // made; a configured folder is used as it is.
    const fs::path fallback = *home / "Desktop";
    std::error_code ignored;
    fs::create_directories(fallback, ignored);  // a failure shows in the write that follows
    return Outcome<fs::path>::success(fallback);
}

}  // namespace qz::platform
