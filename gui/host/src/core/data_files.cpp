/*
 * Hands out the status and config files as plain text and replaces the config file. Both reads go
 * through one helper, and folder or file errors come back as failure text. A write resolves and
 * creates the folder, fills a temporary file and then puts that file in the config file's place.
 */
#include "core/data_files.h"

#include "core/text.h"
#include "core/text_files.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"

namespace qz::core {
namespace {

CommandResult readDataFile(std::string_view name, const EnvReader& readEnv) {
    const auto folder = resolveDataFolder(readEnv);
    if (!folder.ok()) return CommandResult::failure(folder.error());
    const auto text = readTextOrEmpty(folder.value() / pathFromUtf8(name));
    if (!text.ok()) return CommandResult::failure(text.error());
    return CommandResult::success(text.value());
}

}  // namespace

CommandResult readStatus(const EnvReader& readEnv) { return readDataFile(kStatusFile, readEnv); }

CommandResult readConfig(const EnvReader& readEnv) { return readDataFile(kConfigFile, readEnv); }

CommandResult writeConfig(std::string_view json, const EnvReader& readEnv) {
    const auto folder = resolveDataFolder(readEnv);
    if (!folder.ok()) return CommandResult::failure(folder.error());
    if (auto err = platform::createFolderAll(folder.value())) return CommandResult::failure(err->text);
    const auto temp = folder.value() / pathFromUtf8(kConfigTempFile);
    // Only the temporary name is written here, so a failure returned at this point has not touched
    // config.json.
    if (auto err = platform::writeWholeFile(temp, json, platform::Durability::Flushed)) {
        return CommandResult::failure(err->text);
    }
    // Both names lie in the same folder, which keeps the replacement a rename and not a copy
    // between volumes.
    if (auto err = platform::replaceFile(temp, folder.value() / pathFromUtf8(kConfigFile))) {
        return CommandResult::failure(err->text);
    }
    return CommandResult::success(nullptr);
}

}  // namespace qz::core
