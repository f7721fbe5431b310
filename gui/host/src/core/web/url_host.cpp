#include "core/web/url_host.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ascii.h"
#include "platform/idna.h"

namespace qz::core::url {
namespace {

using ascii::hexValue;
using ascii::isDigit;
using ascii::isHexDigit;

// NUL, tab, LF, CR, space, # / : < > ? @ [ \ ] ^ |
bool isForbiddenHostCodePoint(unsigned char c) {
    switch (c) {
    case 0x00:
    case 0x09:
    case 0x0A:
    case 0x0D:
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|': return true;
    default: return false;
    }
}

// The forbidden host code points, C0 controls, % and DEL.
bool isForbiddenDomainCodePoint(unsigned char c) {
    return isForbiddenHostCodePoint(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// The result has at least one part, even for empty input, so callers may use back() unchecked.
// "a.b." gives "a", "b" and an empty part. The parts are views into the text passed in, which must
// outlive them.
std::vector<std::string_view> splitOnDots(std::string_view s) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t dot = s.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, dot - start));
        start = dot + 1;
    }
}

// The IPv4 number parser. Values beyond 2^32 saturate (they fail the range
// checks either way).
std::optional<uint64_t> parseIpv4Number(std::string_view input) {
    if (input.empty()) return std::nullopt;
    int radix = 10;
    // The prefix picks the radix: "0x1F" is read as 31 and "017" as 15, while a lone "0" stays
    // decimal. A bare "0x" leaves no digits and counts as 0.
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        input.remove_prefix(1);
        radix = 8;
    }
    uint64_t value = 0;
    for (char c : input) {
        int digit;
        if (radix == 16 && isHexDigit(c)) digit = hexValue(c);
        else if (radix == 10 && isDigit(c)) digit = c - '0';
        else if (radix == 8 && c >= '0' && c <= '7') digit = c - '0';
        else return std::nullopt;
        value = value * radix + digit;
        // The cap lies above the largest limit in isValidIpv4, 2^32, so a capped value still fails
        // there, and the next multiplication by at most 16 cannot overflow 64 bits.
        if (value > (uint64_t{1} << 33)) value = uint64_t{1} << 33;
    }
    return value;
}

bool endsInANumber(std::string_view input) {
    auto parts = splitOnDots(input);
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    const std::string_view last = parts.back();
    if (!last.empty()) {
        // Needed besides the number parser: "09" is all digits but no valid octal number. It must
        // still count as a number, so that the host fails as IPv4 instead of passing as a domain.
        bool allDigits = true;
        for (char c : last) allDigits = allDigits && isDigit(c);
        if (allDigits) return true;
    }
    return parseIpv4Number(last).has_value();
}

bool isValidIpv4(std::string_view input) {
    auto parts = splitOnDots(input);
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return false;
    std::vector<uint64_t> numbers;
    for (auto part : parts) {
        auto n = parseIpv4Number(part);
        if (!n) return false;
        numbers.push_back(*n);
    }
    for (size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) return false;
    }
    // The last number fills all the bytes the earlier ones leave. "127.1" has two parts, so the
    // last must be below 2^24; a single number may go up to 2^32 - 1.
    const uint64_t limit = uint64_t{1} << (8 * (5 - numbers.size()));
    return numbers.back() < limit;
}

std::string percentDecode(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        if (input[i] == '%' && i + 2 < input.size() && isHexDigit(input[i + 1]) && isHexDigit(input[i + 2])) {
            out += static_cast<char>(hexValue(input[i + 1]) * 16 + hexValue(input[i + 2]));
            i += 2;
        } else {
            out += input[i];
        }
    }
    return out;
}

}  // namespace

bool isValidIpv6(std::string_view input) {
    uint16_t address[8] = {};
    int pieceIndex = 0;
    std::optional<int> compress;
    size_t p = 0;
    // Answers -1 past the end, which no byte of the input can equal, so looking ahead needs no
    // bounds check.
    const auto at = [&](size_t k) -> int { return k < input.size() ? static_cast<unsigned char>(input[k]) : -1; };

    if (at(p) == ':') {
        if (at(p + 1) != ':') return false;
        p += 2;
        ++pieceIndex;
        compress = pieceIndex;
    }
    while (at(p) != -1) {
        // Stops a ninth piece before it could be written past the end of the array.
        if (pieceIndex == 8) return false;
        if (at(p) == ':') {
            if (compress) return false;
            ++p;
            ++pieceIndex;
            compress = pieceIndex;
            continue;
        }
        int value = 0, length = 0;
        while (length < 4 && at(p) != -1 && isHexDigit(static_cast<char>(at(p)))) {
            value = value * 16 + hexValue(static_cast<char>(at(p)));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            if (length == 0) return false;
            // The digits just read as hex were the first decimal number of an IPv4 tail, so they
            // are read again. The tail fills two pieces, hence at most six before it.
            p -= length;
            if (pieceIndex > 6) return false;
            int numbersSeen = 0;
            while (at(p) != -1) {
                int ipv4Piece = -1;
                if (numbersSeen > 0) {
                    if (at(p) == '.' && numbersSeen < 4) ++p;
                    else return false;
                }
                if (at(p) == -1 || !isDigit(static_cast<char>(at(p)))) return false;
                while (at(p) != -1 && isDigit(static_cast<char>(at(p)))) {
                    const int number = at(p) - '0';
                    // A leading zero is refused: "0" is fine, but in "01" the second digit finds
                    // the piece at 0.
                    if (ipv4Piece == -1) ipv4Piece = number;
                    else if (ipv4Piece == 0) return false;
                    else ipv4Piece = ipv4Piece * 10 + number;
                    if (ipv4Piece > 255) return false;
                    ++p;
                }
                // Two decimal numbers share one 16-bit piece: 192 then 168 gives 192 * 256 + 168 =
                // 49320.
                address[pieceIndex] = static_cast<uint16_t>(address[pieceIndex] * 0x100 + ipv4Piece);
                ++numbersSeen;
                if (numbersSeen == 2 || numbersSeen == 4) ++pieceIndex;
            }
            if (numbersSeen != 4) return false;
            break;
        } else if (at(p) == ':') {
            ++p;
            // A single colon must be followed by something, so "1:" fails, while the second colon
            // of "1::" is handled at the top of the loop.
            if (at(p) == -1) return false;
        } else if (at(p) != -1) {
            return false;
        }
        address[pieceIndex] = static_cast<uint16_t>(value);
        ++pieceIndex;
    }
    // Without "::" exactly eight pieces are required; with it fewer will do, as in "::1".
    if (!compress && pieceIndex != 8) return false;
    return true;
}

HostParse parseSpecialHost(std::string_view input) {
    if (!input.empty() && input.front() == '[') {
        if (input.size() < 2 || input.back() != ']') return HostParse::Failure;
        return isValidIpv6(input.substr(1, input.size() - 2)) ? HostParse::Ok : HostParse::Failure;
    }
    std::string domain = percentDecode(input);
    bool needsIdna = false;
    for (char& c : domain) {
        if (static_cast<unsigned char>(c) >= 0x80) needsIdna = true;
        c = ascii::toLower(c);
    }
    // An ASCII label that starts with "xn--" is decoded as Punycode and the
    // result checked against the IDNA tables too.
    for (auto label : splitOnDots(domain)) {
        if (label.substr(0, 4) == "xn--") needsIdna = true;
    }
    if (needsIdna) {
        auto ascii = platform::domainToAscii(domain);
        if (!ascii) return HostParse::Failure;
        domain = std::move(*ascii);
    }
    if (domain.empty()) return HostParse::Failure;
    for (char c : domain) {
        if (isForbiddenDomainCodePoint(static_cast<unsigned char>(c))) return HostParse::Failure;
    }
    if (endsInANumber(domain)) return isValidIpv4(domain) ? HostParse::Ok : HostParse::Failure;
    return HostParse::Ok;
}

HostParse parseOpaqueHost(std::string_view input) {
    if (!input.empty() && input.front() == '[') {
        if (input.size() < 2 || input.back() != ']') return HostParse::Failure;
        return isValidIpv6(input.substr(1, input.size() - 2)) ? HostParse::Ok : HostParse::Failure;
    }
    // Percent signs pass undecoded here, and an empty host is accepted, unlike in
    // parseSpecialHost.
    for (char c : input) {
        if (isForbiddenHostCodePoint(static_cast<unsigned char>(c))) return HostParse::Failure;
    }
    return HostParse::Ok;
}

}  // namespace qz::core::url
