#pragma once
// Host parsing by the WHATWG URL rules, as far as the address policy needs
// it: whether a host of a URL parses, and (for special schemes) whether it is
// an IPv4 or IPv6 address or a domain. Internationalised domain names are not
// mapped here; a host that would need that mapping is reported as such.

#include <string_view>

namespace qz::core::url {

enum class HostParse {
    Ok,          // the host parses
    Failure,     // the WHATWG host parser answers failure
    NeedsIdna,   // a domain with non-ASCII code points or an "xn--" label:
                 // its validity rests on the Unicode IDNA tables
};

// The host parser for special schemes (http, https, ws, wss, ftp, file):
// bracketed IPv6, then percent-decoding, domain rules and IPv4 forms.
HostParse parseSpecialHost(std::string_view input);

// The host parser for other schemes: bracketed IPv6 or an opaque host.
HostParse parseOpaqueHost(std::string_view input);

// The IPv6 address parser (the text between the brackets).
bool isValidIpv6(std::string_view input);

}  // namespace qz::core::url
