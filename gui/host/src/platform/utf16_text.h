#pragma once
// UTF-16 text (Windows names, registry values, Qt strings) as UTF-8, on any
// system: a surrogate pair becomes its code point, an unpaired surrogate
// U+FFFD; nothing throws.

#include <string>
#include <string_view>

namespace qz::platform {

std::string utf8FromUtf16(std::u16string_view text);

// Appends one code point (at most U+10FFFF) to `out` as UTF-8.
void appendUtf8(std::string& out, char32_t code);

}  // namespace qz::platform
