/*
 * Passes a URL to the given opener once the URL policy judges it openable; a text answered by the
 * opener means failure and becomes the command's error.
 */
#include "core/open_url.h"

#include "core/url_policy.h"

namespace qz::core {

CommandResult openUrl(const std::string& url, const BrowserOpener& open) {
    switch (judgeUrl(url)) {
    case UrlVerdict::Unparseable: return CommandResult::failure("open_url: unparseable URL");
    case UrlVerdict::NotWeb: return CommandResult::failure("open_url: rejected non-http(s) URL");
    case UrlVerdict::Openable: break;
    }
    if (auto failure = open(url)) return CommandResult::failure(*failure);
    return CommandResult::success();
}

}  // namespace qz::core
