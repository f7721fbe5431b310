#include "platform/uninstall_registration.h"

#include <vector>

namespace qz::platform {
namespace {

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string decodeRegistryText(RegistryType type, std::string_view data) {
    std::vector<std::uint16_t> units;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        units.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(data[i]) |
                                                   (static_cast<unsigned char>(data[i + 1]) << 8)));
    }
    while (!units.empty() && units.back() == 0) units.pop_back();

    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        const std::uint16_t u = units[i];
        if (u == 0 && type == RegistryType::MultiSz) {
            out += '\n';
        } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                   units[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((static_cast<std::uint32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

}  // namespace qz::platform
