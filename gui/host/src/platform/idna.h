#pragma once
// Internationalised domain names: the Unicode IDNA mapping that turns a
// domain such as "bücher.example" into its ASCII form "xn--bcher-kva.example"
// (non-transitional processing, NFC input, no STD3 restriction, as web
// browsers resolve addresses).

#include <optional>
#include <string>
#include <string_view>

namespace qz::platform {

// The ASCII form of a UTF-8 domain, lower-cased, or nullopt when the domain
// is not valid under the IDNA rules (text that is not UTF-8, a disallowed
// code point, a broken "xn--" label). Windows: IdnToAscii. Elsewhere:
// libidn2, which is stricter than browsers only about hyphens and the
// length of a label.
std::optional<std::string> domainToAscii(std::string_view utf8Domain);

}  // namespace qz::platform
