#include "shell/boot_hide.h"

#include <fstream>
#include <sstream>

#include "core/boot_hide_watcher.h"
#include "core/data_folder.h"

namespace qz::shell {
namespace {

std::optional<std::string> readDataFile(const std::string& name) {
    const auto folder = core::resolveDataFolder();
    if (!folder.ok()) return std::nullopt;
    std::ifstream in(folder.value() / name, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

}  // namespace

BootHide::BootHide(ProcessFlags& flags, WindowRoutines& windows) : flags_(flags), windows_(windows) {}

BootHide::~BootHide() {
    if (thread_.joinable()) thread_.join();
}

void BootHide::start() {
    thread_ = std::thread([this] {
        core::BootHideWatcherEffects fx;
        fx.readDataFile = readDataFile;
        fx.hideAll = [this] { windows_.hideAllUnlessShownFromAnyThread(); };
        fx.sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
        core::runBootHideWatcher(flags_.windowShown, fx);
    });
}

}  // namespace qz::shell
