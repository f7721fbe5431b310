#pragma once
// The boot-hide watcher: for at most 60 ticks of 60 ms after start-up it keeps
// the windows of an already set-up installation hidden, unless the user has
// asked to see the window (the window-shown flag). It never shows or writes.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qz::core {

struct BootHideWatcherEffects {
    // Reads a file of the data folder as text; nullopt when it cannot be
    // read, or when the data folder cannot be resolved.
    std::function<std::optional<std::string>(const std::string& fileName)> readDataFile;
    std::function<void()> hideAll;
    std::function<void(std::chrono::milliseconds)> sleep;
};

inline constexpr int kBootHideTicks = 60;
inline constexpr std::chrono::milliseconds kBootHideTick{60};

// Reads a file of the data folder resolved now; nullopt when the folder
// cannot be resolved or the file cannot be read as text.
std::optional<std::string> readDataFolderFile(const std::string& fileName);

// Runs the watcher to its end on the calling thread.
void runBootHideWatcher(const std::atomic<bool>& windowShown, const BootHideWatcherEffects& fx);

}  // namespace qz::core
