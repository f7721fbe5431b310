#pragma once
// Whole text files, byte for byte: nothing is added, removed or translated.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/outcome.h"

namespace qz::core {

// The error text of a file whose bytes are not UTF-8.
inline constexpr std::string_view kNotUtf8Text = "stream did not contain valid UTF-8";

// The most a data-folder file may hold to be read: far beyond what the
// daemon writes, and small enough that the copies of its text on their way
// to the page (about ten at the peak, most of them the web channel's) stay
// within a few hundred MiB.
inline constexpr std::uint64_t kMaxTextFileBytes = std::uint64_t{16} << 20;

// Reads the whole file as UTF-8 text. A file that does not exist, or whose
// folder does not exist, reads as empty text; one larger than
// kMaxTextFileBytes fails with "{file name} is larger than 16777216 bytes";
// one that is not a regular file (a FIFO, a device) fails at once with
// "not a regular file", and is never read; any other failure is the system's
// error text.
Outcome<std::string> readTextOrEmpty(const std::filesystem::path& file);

// Creates or replaces the file with exactly `text`. Answers the system's
// error text, or nullopt on success.
std::optional<std::string> writeText(const std::filesystem::path& file, std::string_view text);

// A path as the page sees it: UTF-8, with U+FFFD for what cannot be shown.
std::string pathForPage(const std::filesystem::path& path);

}  // namespace qz::core
