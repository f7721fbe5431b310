#pragma once
// Line handling for daemon output: Unicode white-space trimming and the
// pairing stream's line reader.

#include <functional>
#include <string>
#include <string_view>

namespace qz::core {

// Removes every leading and trailing Unicode white-space character (the
// White_Space property: tab to carriage return, space, U+0085, U+00A0,
// U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
// `text` must be valid UTF-8.
std::string_view trimUnicodeWhitespace(std::string_view text);

// Turns a byte stream fed in arbitrary chunks into pairing lines. A line ends
// at "\n"; that "\n" and a "\r" just before it are dropped; output that ends
// without "\n" still yields its last line (at finish()). Each line is trimmed;
// a non-blank one goes to `emit`. A line that is not valid UTF-8 stops the
// reader for good and is not emitted.
class PairLineReader {
public:
    using Emit = std::function<void(const std::string& line)>;
    explicit PairLineReader(Emit emit) : emit_(std::move(emit)) {}

    // Returns false once the reader has stopped; feed no more after that.
    bool feed(std::string_view chunk);
    // The end of the output: emits a last line left without "\n".
    void finish();
    bool stopped() const { return stopped_; }

private:
    bool take(std::string_view line);
    Emit emit_;
    std::string pending_;
    bool stopped_ = false;
};

}  // namespace qz::core
