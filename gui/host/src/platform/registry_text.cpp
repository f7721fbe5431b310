#include "platform/uninstall_registration.h"

#include <algorithm>

#include "platform/utf16_text.h"

namespace qz::platform {

std::string decodeRegistryText(RegistryType type, std::string_view data) {
    std::u16string units;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(data[i]) |
                                              (static_cast<unsigned char>(data[i + 1]) << 8)));
    }
    while (!units.empty() && units.back() == 0) units.pop_back();

    // A zero unit is the only one whose UTF-8 holds a zero byte: in a list
    // of texts it separates them.
    std::string out = utf8FromUtf16(units);
    if (type == RegistryType::MultiSz) std::replace(out.begin(), out.end(), '\0', '\n');
    return out;
}

}  // namespace qz::platform
