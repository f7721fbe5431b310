/*
 * Polls once per tick until the window is shown or the ticks run out, hiding everything from the
 * first tick on which config.json or else status.json shows a finished setup.
 */
#include "core/boot_hide_watcher.h"

#include "core/setup_evidence.h"

namespace qz::core {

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
            // Once set, later ticks repeat hideAll without reading the files again.
            hiding = setUp;
        }
        ++tick;
        fx.sleep(kBootHideTick);
    }
}

}  // namespace qz::core
