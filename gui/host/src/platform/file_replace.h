#pragma once
// Renames a file over another in one step: a reader of `target` sees either
// its old content or the whole of `source`, never a mixture or nothing.

#include <filesystem>
#include <optional>

#include "platform/io_error.h"
#include "platform/outcome.h"

namespace qz::platform {

// Moves `source` to `target`, replacing an existing `target`. On failure
// `target` is unchanged and `source` stays where it was.
Outcome<Done, IoError> replaceFile(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace qz::platform
