#include "core/daemon/capture_lock.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/daemon/daemon_lines.h"
#include "core/text.h"

namespace qz::core {

std::optional<std::int64_t> parseSignedDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    // The sign put back in front of the digits, for from_chars to take the
    // whole range of the type (built up, not by "-" + text, which gcc 12's
    // optimiser misreads as an overlapping copy).
    std::string digits;
    digits.reserve(text.size() + 1);
    if (negative) digits.push_back('-');
    digits.append(text);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;  // out of range
    return value;
}

bool captureLockIsStale(std::string_view lockText, std::int64_t nowSeconds) {
    const std::string_view trimmed = trimUnicodeWhitespace(lockText);
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t colon = trimmed.find(':', start);
        pieces.push_back(
            trimmed.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (pieces.size() < 3) return true;
    const auto heartbeat = parseSignedDecimal(pieces[2]);
    if (!heartbeat) return true;
    // now - heartbeat > 90, written so that no heartbeat can overflow it.
    return *heartbeat < nowSeconds - 90;
}

void removeStaleCaptureLock(const std::filesystem::path& dataFolder, std::int64_t nowSeconds) {
    const std::filesystem::path lock = dataFolder / "capture.lock";
    std::error_code ec;
    // An error while checking counts as "no such file", and nothing is removed.
    if (!std::filesystem::is_regular_file(lock, ec)) return;
    std::ifstream in(lock, std::ios::binary);
    if (!in) return;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || !isValidUtf8(text)) return;
    // Closed before the removal, because Windows normally refuses to delete a file that is still
    // open.
    in.close();
    if (captureLockIsStale(text, nowSeconds)) std::filesystem::remove(lock, ec);
}

std::int64_t unixSecondsNow() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    // A system clock set before 1970 reads as 0.
    return seconds < 0 ? 0 : static_cast<std::int64_t>(seconds);
}

}  // namespace qz::core
