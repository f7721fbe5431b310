#include "core/files/log_files.h"

#include <array>

#include "core/files/text_files.h"
#include "core/text.h"

namespace qz::core {

bool isReadableLog(std::string_view name) {
    static constexpr std::array<std::string_view, 3> kLogs = {"supervise.log", "start_capture.log", "daemon.log"};
    for (const auto log : kLogs) {
        if (name == log) return true;
    }
    return false;
}

CommandResult readLog(std::string_view name, const EnvReader& readEnv) {
    if (!isReadableLog(name)) return CommandResult::failure(std::string(kUnknownLogText));
    const auto folder = resolveDataFolder(readEnv);
    if (!folder.ok()) return CommandResult::failure(folder.error());
    auto text = readTextOrEmpty(folder.value() / pathFromUtf8(name));
    if (!text.ok()) return CommandResult::failure(text.error());
    return CommandResult::success(std::move(text.value()));
}

}  // namespace qz::core
