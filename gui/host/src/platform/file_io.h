#pragma once
// Whole-file reads and writes and folder creation, reporting the system's
// own error for every failure. No handle outlives a call.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/io_error.h"
#include "platform/outcome.h"

namespace qz::platform {

// Every byte of the file.
Outcome<std::string, IoError> readWholeFile(const std::filesystem::path& file);

enum class Durability {
    Written,  // the bytes are handed to the system
    Flushed,  // and forced to the disk before the call returns
};

// Creates or truncates the file and writes `bytes` to it.
Outcome<Done, IoError> writeWholeFile(const std::filesystem::path& file, std::string_view bytes,
                                     Durability durability = Durability::Written);

// Creates the folder and every missing parent; an existing folder is fine,
// anything else in its place is an error.
Outcome<Done, IoError> createFolderAll(const std::filesystem::path& folder);

}  // namespace qz::platform
