#include "core/files/data_files.h"

#include <filesystem>

#include "core/files/text_files.h"
#include "core/text.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"

namespace qz::core {
namespace {

CommandResult readDataFile(std::string_view name, const EnvReader& readEnv) {
    const auto folder = resolveDataFolder(readEnv);
    if (!folder.ok()) return CommandResult::failure(folder.error());
    auto text = readTextOrEmpty(folder.value() / pathFromUtf8(name));
    if (!text.ok()) return CommandResult::failure(text.error());
    return CommandResult::success(std::move(text.value()));
}

}  // namespace

CommandResult readStatus(const EnvReader& readEnv) { return readDataFile(kStatusFile, readEnv); }

CommandResult readConfig(const EnvReader& readEnv) { return readDataFile(kConfigFile, readEnv); }

CommandResult writeConfig(std::string_view json, const EnvReader& readEnv) {
    const auto folder = resolveDataFolder(readEnv);
    if (!folder.ok()) return CommandResult::failure(folder.error());
    const auto created = platform::createFolderAll(folder.value());
    if (!created.ok()) return CommandResult::failure(created.error().text);
    const auto temp = folder.value() / pathFromUtf8(kConfigTempFile);
    const auto written = platform::writeWholeFile(temp, json, platform::Durability::Flushed);
    if (!written.ok()) {
        // A part written to a full disk would keep holding the space the
        // member needs to free; config.json itself is untouched.
        std::error_code ignored;
        // The error_code form does not throw, and its result is dropped so that the caller sees
        // the write error, not one from the clean-up.
        std::filesystem::remove(temp, ignored);
        return CommandResult::failure(written.error().text);
    }
    // Reached only when the whole text is written and flushed; replacing any earlier could expose
    // partial content under the real name.
    const auto replaced = platform::replaceFile(temp, folder.value() / pathFromUtf8(kConfigFile));
    if (!replaced.ok()) return CommandResult::failure(replaced.error().text);
    return CommandResult::success(nullptr);
}

}  // namespace qz::core
