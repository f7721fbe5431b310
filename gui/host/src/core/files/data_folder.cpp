/*
 * Turns the APPDATA variable into the data folder's path or an error text. The variable comes
 * through readEnv, so a caller can supply another source.
 */
#include "core/files/data_folder.h"

#include "core/text.h"

namespace qz::core {

Outcome<std::filesystem::path> resolveDataFolder(const EnvReader& readEnv) {
    using State = platform::EnvVar::State;
    using Result = Outcome<std::filesystem::path>;
    const platform::EnvVar var = readEnv("APPDATA");
    if (var.state == State::Missing) return Result::failure("APPDATA: environment variable not found");
    if (var.state == State::NotUnicode) {
        return Result::failure("APPDATA: environment variable was not valid unicode: " + var.value);
    }
    // Checked although the reader reported no problem, because a supplied reader may return any
    // bytes and pathFromUtf8 below is given this value as UTF-8.
    if (!isValidUtf8(var.value)) {
        return Result::failure("APPDATA: environment variable was not valid unicode: " + quotedEscaped(var.value));
    }
    return Result::success(pathFromUtf8(var.value) / "Quorvane");
}

}  // namespace qz::core
