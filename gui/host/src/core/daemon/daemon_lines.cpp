#include "core/daemon/daemon_lines.h"

#include "core/text.h"

namespace qz::core {
bool PairLineReader::take(std::string_view line) {
    if (line.size() > kMaxPairLineBytes || !isValidUtf8(line)) {
        stopped_ = true;
        return false;
    }
    const std::string_view trimmed = trimUnicodeWhitespace(line);
    if (!trimmed.empty()) emit_(std::string(trimmed));
    return true;
}

bool PairLineReader::feed(std::string_view chunk) {
    if (stopped_) return false;
    pending_.append(chunk);
    std::size_t start = 0;
    for (std::size_t nl; (nl = pending_.find('\n', start)) != std::string::npos; start = nl + 1) {
        std::string_view line(pending_.data() + start, nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!take(line)) {
            pending_.clear();
            return false;
        }
    }
    pending_.erase(0, start);
    // One byte of room for a "\r" whose "\n" has not come yet.
    if (pending_.size() > kMaxPairLineBytes + 1) {
        stopped_ = true;
        std::string().swap(pending_);
        return false;
    }
    return true;
}

void PairLineReader::finish() {
    if (!stopped_ && !pending_.empty()) take(pending_);
    pending_.clear();
    stopped_ = true;
}

}  // namespace qz::core
