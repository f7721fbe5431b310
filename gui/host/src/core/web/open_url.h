#pragma once
// `open_url`: opens an http or https address in the default browser.

#include <functional>
#include <optional>
#include <string>

#include "core/commands/command_result.h"
#include "core/outcome.h"
#include "platform/url_opener.h"

namespace qz::core {

// Hands the address over and answers nullopt, or answers the failure text.
using BrowserOpener = std::function<Outcome<Done>(const std::string& url)>;

// Refuses with "open_url: unparseable URL" or "open_url: rejected non-http(s)
// URL" before anything starts; otherwise hands `url`, as given, to `open`.
CommandResult openUrl(const std::string& url, const BrowserOpener& open = platform::openInDefaultBrowser);

}  // namespace qz::core
