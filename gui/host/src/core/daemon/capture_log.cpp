/*
 * Opens the two logs written at a capture start. Both functions resolve the data folder afresh,
 * create it if needed and open their file for appending. No error text leaves this code: a failure
 * becomes nullopt or a silent return.
 */
#include "core/daemon/capture_log.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "core/files/data_folder.h"

namespace qz::core {

std::optional<platform::OwnedHandle> openDaemonLog() {
    const auto folder = resolveDataFolder();
    if (!folder.ok()) return std::nullopt;
    std::error_code ec;
    std::filesystem::create_directories(folder.value(), ec);  // a failure shows at the opening
    const std::filesystem::path log = folder.value() / "daemon.log";
    const auto size = std::filesystem::file_size(log, ec);
    // A daemon.log that does not exist yet sets ec, so it skips the emptying. A log of exactly
    // 2097152 bytes is kept.
    if (!ec && size > kDaemonLogLimit) {
        std::ofstream truncate(log, std::ios::out | std::ios::trunc | std::ios::binary);
    }
    auto opened = platform::openForAppend(log);
    if (!opened.ok()) return std::nullopt;
    return std::move(opened.value());
}

void appendStartCaptureLog(std::string_view line) {
    const auto folder = resolveDataFolder();
    if (!folder.ok()) return;
    std::error_code ec;
    std::filesystem::create_directories(folder.value(), ec);
    auto opened = platform::openForAppend(folder.value() / "start_capture.log");
    if (!opened.ok()) return;
    platform::writeAll(opened.value(), std::string(line) + "\n");
}

}  // namespace qz::core
