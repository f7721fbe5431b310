// The file manager on a freedesktop system: `xdg-open folder` shows a
// folder; a file manager that offers org.freedesktop.FileManager1 on the
// session bus shows an item selected. Programs get an argument vector, so
// blanks, quotes and non-ASCII letters reach them unchanged.

#include "platform/file_manager.h"

#include <string_view>

#include "platform/posix/program_launch.h"

namespace qz::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFileManagerName = "org.freedesktop.FileManager1";

// A folder argument that starts with '-' would read as an option.
std::string asArgument(const fs::path& p) {
    std::string s = p.native();
    if (!s.empty() && s[0] == '-') s = "./" + s;
    return s;
}

fs::path withoutTrailingSeparator(fs::path p) {
    while (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
    return p;
}

// file:// URI of an absolute path: every byte but the unreserved ones and
// '/' percent-encoded, so the URI holds no blank, quote or comma (dbus-send
// splits array items at commas).
std::string fileUri(const fs::path& absolute) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const unsigned char c : absolute.native()) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~' || c == '/';
        if (keep) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xF];
        }
    }
    return uri;
}

std::vector<std::string> busQuery(const std::string& member, std::vector<std::string> args) {
    std::vector<std::string> argv = {"dbus-send",
                                     "--session",
                                     "--print-reply",
                                     "--reply-timeout=2000",
                                     "--dest=org.freedesktop.DBus",
                                     "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus." + member};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// Whether a FileManager1 service runs on the session bus or can be started
// by it. Asks the bus itself, which answers at once; the file manager is
// not waited for.
bool fileManagerOnBus() {
    const std::string name(kFileManagerName);
    const auto owner = posix::runCaptured(busQuery("NameHasOwner", {"string:" + name}));
    if (owner.ok() && owner.value().exitCode == 0 && owner.value().output.find("boolean true") != std::string::npos) {
        return true;
    }
    const auto activatable = posix::runCaptured(busQuery("ListActivatableNames", {}));
    return activatable.ok() && activatable.value().exitCode == 0 &&
           activatable.value().output.find("string \"" + name + "\"") != std::string::npos;
}

}  // namespace

Outcome<Done> openFolderInFileManager(const fs::path& folder) {
    return posix::launchDetached({"xdg-open", asArgument(folder)});
}

Outcome<Done> revealInFileManager(const fs::path& item) {
    std::error_code ec;
    fs::path absolute = fs::absolute(item, ec);
    if (ec) absolute = item;
    absolute = withoutTrailingSeparator(absolute);
    if (fileManagerOnBus()) {
        const std::string name(kFileManagerName);
        // dbus-send stays until the file manager answers: a caller that
        // leaves early would cancel a file manager the bus is still starting.
        auto launched = posix::launchDetached({"dbus-send", "--session", "--print-reply", "--reply-timeout=60000",
                                               "--type=method_call", "--dest=" + name, "/org/freedesktop/FileManager1",
                                               name + ".ShowItems", "array:string:" + fileUri(absolute), "string:"},
                                              posix::Output::Discarded);
        if (launched.ok()) return launched;
    }
    // No file manager that selects items: show the folder that holds it.
    const fs::path parent = absolute.has_relative_path() ? absolute.parent_path() : absolute;
    return openFolderInFileManager(parent);
}

}  // namespace qz::platform
