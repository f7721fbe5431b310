#pragma once
// Where a redirect leads: its Location value resolved against the address
// that answered with it (absolute, scheme-relative "//host/…", absolute path,
// query only, or a path relative to the answering address's folder). The
// fragment of the answering address is not carried over. Used where the
// system's HTTP stack leaves redirects to the caller, so that each hop's
// scheme is checked before a byte is sent to it.

#include <string>

namespace qz::platform {

std::string redirectTarget(const std::string& base, const std::string& location);

}  // namespace qz::platform
