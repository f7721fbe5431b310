#include "core/setup/boot_hide_watcher.h"

#include "core/files/data_folder.h"
#include "core/files/text_files.h"
#include "core/setup/setup_evidence.h"
#include "core/text.h"

namespace qz::core {

std::optional<std::string> readDataFolderFile(const std::string& fileName) {
    const auto folder = resolveDataFolder();
    if (!folder.ok()) return std::nullopt;
    // A missing file comes back as empty text, not nullopt, and counts as no evidence.
    auto text = readTextOrEmpty(folder.value() / pathFromUtf8(fileName));
    if (!text.ok()) return std::nullopt;
    return std::move(text.value());
}

void runBootHideWatcher(const std::atomic<bool>& windowShown, const BootHideWatcherEffects& fx) {
    bool hiding = false;
    for (int tick = 0; tick < kBootHideTicks;) {
        if (windowShown.load()) return;
        if (hiding) {
            fx.hideAll();
        } else {
            const auto config = fx.readDataFile("config.json");
            bool setUp = config && configShowsSetUp(*config);
            if (!setUp) {
                const auto status = fx.readDataFile("status.json");
                setUp = status && statusShowsSetUp(*status);
            }
            if (setUp) fx.hideAll();
            // Once true this stays true and the files are not read again; until then every tick
            // looks anew.
            hiding = setUp;
        }
        ++tick;
        fx.sleep(kBootHideTick);
    }
}

}  // namespace qz::core
