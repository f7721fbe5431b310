#pragma once
// Hands a web address to the system's default browser, without a shell and
// without waiting for the browser.

#include <string>

#include "platform/outcome.h"

namespace qz::platform {

// Succeeds once the address has been handed over; fails with the text.
// Linux: `xdg-open` with the address as its one argument. Windows: the
// shell's "open" verb on the address.
Outcome<Done> openInDefaultBrowser(const std::string& url);

}  // namespace qz::platform
