#pragma once
// Hands a web address to the system's default browser, without a shell and
// without waiting for the browser.

#include <optional>
#include <string>

namespace qz::platform {

// Answers nullopt once the address has been handed over, or the failure text.
// Linux: `xdg-open` with the address as its one argument. Windows: the
// shell's "open" verb on the address.
std::optional<std::string> openInDefaultBrowser(const std::string& url);

}  // namespace qz::platform
