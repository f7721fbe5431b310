#pragma once
// Host parsing by the WHATWG URL rules, as far as the address policy needs
// it: whether a host of a URL parses, and (for special schemes) whether it is
// an IPv4 or IPv6 address or a domain. Internationalised domain names go
// through the system's IDNA mapping first.

#include <string_view>

namespace qz::core::url {

enum class HostParse {
    Ok,       // the host parses
    Failure,  // the WHATWG host parser answers failure
};

// The host parser for special schemes (http, https, ws, wss, ftp, file):
// bracketed IPv6, then percent-decoding, domain rules and IPv4 forms.
HostParse parseSpecialHost(std::string_view input);

// The host parser for other schemes: bracketed IPv6 or an opaque host.
HostParse parseOpaqueHost(std::string_view input);

// The IPv6 address parser (the text between the brackets).
bool isValidIpv6(std::string_view input);

}  // namespace qz::core::url
