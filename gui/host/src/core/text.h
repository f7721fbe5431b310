#pragma once
// Text helpers shared by the commands: UTF-8 checks, lossy decoding, the
// quoted, escaped form used to show a value that is not valid Unicode, and
// Unicode white-space trimming.

#include <filesystem>
#include <string>
#include <string_view>

namespace qz::core {

bool isValidUtf8(std::string_view bytes);

// Decodes bytes as UTF-8, replacing every invalid sequence with U+FFFD.
std::string lossyUtf8(std::string_view bytes);
// The same, taking the bytes over: valid UTF-8 comes back as it is, without
// a copy, so a large text is held once.
std::string toLossyUtf8(std::string bytes);

// A double-quoted, escaped rendering of raw bytes: valid UTF-8 stays as is
// (quotes, backslashes and control characters escaped), every byte of an
// invalid sequence becomes \xHH. Example: "C:\\Users\\\xFF".
std::string quotedEscaped(std::string_view bytes);

// Removes every leading and trailing Unicode white-space character (the
// White_Space property: tab to carriage return, space, U+0085, U+00A0,
// U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
// Bytes that are not valid UTF-8 are never white space, so any input is safe.
std::string_view trimUnicodeWhitespace(std::string_view text);

// Conversions between UTF-8 text and filesystem paths, on every system.
std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string pathToUtf8(const std::filesystem::path& path);

}  // namespace qz::core
