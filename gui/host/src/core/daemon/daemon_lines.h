#pragma once
// Line handling for daemon output: the pairing stream's line reader.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace qz::core {

// The longest pairing line: far beyond any line the daemon prints, so that
// output without line endings cannot grow the reader without end.
inline constexpr std::size_t kMaxPairLineBytes = std::size_t{1} << 20;

// Turns a byte stream fed in arbitrary chunks into pairing lines. A line ends
// at "\n"; that "\n" and a "\r" just before it are dropped; output that ends
// without "\n" still yields its last line (at finish()). Each line is trimmed;
// a non-blank one goes to `emit`. A line that is not valid UTF-8, or longer
// than kMaxPairLineBytes (with or without its line ending yet), stops the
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
