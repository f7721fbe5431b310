#include "core/setup/data_file_json.h"

#include "core/ascii.h"
#include "core/text.h"
#include "platform/utf16_text.h"

namespace qz::core {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

using ascii::isDigit;

// A hex digit's value, or -1 for any other character.
int hexValue(char c) { return ascii::isHexDigit(c) ? ascii::hexValue(c) : -1; }

// A scan of valid UTF-8 text; every step answers false at the first byte
// outside the grammar.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    void skipSpace() {
        while (at_ < text_.size() && isJsonSpace(text_[at_])) ++at_;
    }
    bool atEnd() const { return at_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[at_]; }
    std::size_t at() const { return at_; }
    bool take(char c) {
        if (peek() != c || atEnd()) return false;
        ++at_;
        return true;
    }

    // A string at the cursor, decoded into `out` when given.
    bool string(std::string* out) {
        if (!take('"')) return false;
        while (!atEnd()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                if (out) *out += c;
                continue;
            }
            if (atEnd()) return false;
            const char e = text_[at_++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                if (out) *out += e;
                break;
            case 'b':
                if (out) *out += '\b';
                break;
            case 'f':
                if (out) *out += '\f';
                break;
            case 'n':
                if (out) *out += '\n';
                break;
            case 'r':
                if (out) *out += '\r';
                break;
            case 't':
                if (out) *out += '\t';
                break;
            case 'u': {
                unsigned unit = 0;
                if (!hex4(unit)) return false;
                if (out) appendUnit(*out, unit);
                break;
            }
            default: return false;
            }
        }
        return false;
    }

    // A number, true, false or null at the cursor.
    bool scalar() {
        for (std::string_view word : {"true", "false", "null"}) {
            if (text_.substr(at_, word.size()) == word) {
                at_ += word.size();
                return true;
            }
        }
        take('-');
        if (!take('0')) {
            if (!isDigit(peek())) return false;
            while (isDigit(peek())) ++at_;
        }
        if (take('.')) {
            if (!isDigit(peek())) return false;
            while (isDigit(peek())) ++at_;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (!take('+')) take('-');
            if (!isDigit(peek())) return false;
            while (isDigit(peek())) ++at_;
        }
        return true;
    }

private:
    bool hex4(unsigned& unit) {
        if (text_.size() - at_ < 4) return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int v = hexValue(text_[at_++]);
            if (v < 0) return false;
            unit = unit * 16 + static_cast<unsigned>(v);
        }
        return true;
    }

    // A UTF-16 unit of an escape: a high surrogate followed by an escaped
    // low one joins it; a lone surrogate keeps its own three bytes.
    void appendUnit(std::string& out, unsigned unit) {
        if (unit >= 0xD800 && unit < 0xDC00 && text_.substr(at_, 2) == "\\u") {
            const std::size_t back = at_;
            at_ += 2;
            unsigned low = 0;
            if (hex4(low) && low >= 0xDC00 && low < 0xE000) {
                platform::appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                return;
            }
            at_ = back;
        }
        platform::appendUtf8(out, unit);
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<std::vector<JsonMember>> readJsonObject(std::string_view text) {
    if (!isValidUtf8(text)) return std::nullopt;
    Scanner scan(text);
    scan.skipSpace();
    if (scan.peek() != '{') return std::nullopt;

    std::vector<JsonMember> members;
    std::vector<char> open;  // the closer each open container waits for
    std::string key;
    std::size_t valueStart = 0;
    // A member's key and colon, at depth 1 recorded as the next member.
    auto memberKey = [&] {
        scan.skipSpace();
        const bool top = open.size() == 1;
        if (top) key.clear();
        if (!scan.string(top ? &key : nullptr)) return false;
        scan.skipSpace();
        if (!scan.take(':')) return false;
        scan.skipSpace();
        if (top) valueStart = scan.at();
        return true;
    };
    for (;;) {
        // A value is expected at the cursor.
        scan.skipSpace();
        if (scan.take('{')) {
            scan.skipSpace();
            if (!scan.take('}')) {  // an empty object is a whole value
                open.push_back('}');
                if (!memberKey()) return std::nullopt;
                continue;
            }
        } else if (scan.take('[')) {
            scan.skipSpace();
            if (!scan.take(']')) {
                open.push_back(']');
                continue;
            }
        } else if (scan.peek() == '"') {
            if (!scan.string(nullptr)) return std::nullopt;
        } else if (!scan.scalar()) {
            return std::nullopt;
        }
        // After a value: a comma, or the closers of the containers it ends.
        for (;;) {
            if (open.empty()) {
                scan.skipSpace();
                if (!scan.atEnd()) return std::nullopt;
                return members;
            }
            const std::size_t valueEnd = scan.at();
            scan.skipSpace();
            const bool top = open.size() == 1;
            if (scan.take(',')) {
                if (top) members.push_back({key, text.substr(valueStart, valueEnd - valueStart)});
                if (open.back() == '}' && !memberKey()) return std::nullopt;
                break;
            }
            if (!scan.take(open.back())) return std::nullopt;
            if (top) members.push_back({key, text.substr(valueStart, valueEnd - valueStart)});
            open.pop_back();
        }
    }
}

std::optional<std::vector<JsonMember>> readDataFileObject(std::string_view text) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    return readJsonObject(text);
}

const std::string_view* lastMemberValue(const std::vector<JsonMember>& members, std::string_view key) {
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if (it->key == key) return &it->value;
    }
    return nullptr;
}

}  // namespace qz::core
