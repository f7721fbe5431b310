#pragma once
// Which addresses `open_url` hands to the browser: those that parse as an
// absolute URL by the WHATWG URL rules (what browsers use) with the scheme
// http or https and a non-empty host. Written to those rules by hand because
// a general URL library disagrees with browsers on inputs that matter here
// (backslashes, `@` in the authority, stripped white space).

#include <string_view>

namespace qz::core {

enum class UrlVerdict {
    Openable,     // http or https with a host
    NotWeb,       // parses, but another scheme
    Unparseable,  // not an absolute URL
};

// Internationalised host names (non-ASCII, or an "xn--" label) are judged
// by their ASCII form from the system's IDNA mapping; one that does not map
// is Unparseable.
UrlVerdict judgeUrl(std::string_view input);

}  // namespace qz::core
