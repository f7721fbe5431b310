#pragma once
// Whole-file reads and writes and folder creation, reporting the system's
// own error for every failure. No handle outlives a call.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/io_error.h"

namespace qz::platform {

// Reads every byte of the file into `out`.
std::optional<IoError> readWholeFile(const std::filesystem::path& file, std::string& out);

enum class Durability {
    Written,  // the bytes are handed to the system
    Flushed,  // and forced to the disk before the call returns
};

// Creates or truncates the file and writes `bytes` to it.
std::optional<IoError> writeWholeFile(const std::filesystem::path& file, std::string_view bytes,
                                      Durability durability = Durability::Written);

// Creates the folder and every missing parent; an existing folder is fine,
// anything else in its place is an error.
std::optional<IoError> createFolderAll(const std::filesystem::path& folder);

}  // namespace qz::platform
