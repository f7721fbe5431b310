#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding), strict: the text must be
// whole groups of four, padding only at the end, no other characters, and
// the unused bits of the last group zero, so one byte string has exactly one
// accepted spelling.

#include <optional>
#include <string>
#include <string_view>

namespace qz::core::updater {

// The decoded bytes, or nullopt when `text` is not strict Base64.
std::optional<std::string> decodeBase64(std::string_view text);

// The Base64 spelling of `bytes`, padded.
std::string encodeBase64(std::string_view bytes);

}  // namespace qz::core::updater
