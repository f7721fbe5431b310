#include "platform/idna.h"

#include <idn2.h>

#include <cstdlib>
#include <memory>

namespace qz::platform {

std::optional<std::string> domainToAscii(std::string_view utf8Domain) {
    const std::string input(utf8Domain);
    if (input.find('\0') != std::string::npos) return std::nullopt;
    // No round trip of the A-label: browsers take labels such as "a+bä",
    // whose characters the round trip refuses; the caller checks the result
    // for characters a host may not hold.
    char* raw = nullptr;
    const int rc = idn2_to_ascii_8z(input.c_str(), &raw,
                                    IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT | IDN2_NO_ALABEL_ROUNDTRIP);
    const std::unique_ptr<char, decltype(&std::free)> out(raw, &std::free);
    if (rc != IDN2_OK || out == nullptr) return std::nullopt;
    return std::string(out.get());
}

}  // namespace qz::platform
