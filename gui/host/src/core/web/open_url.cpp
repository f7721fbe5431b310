/*
 * Judges an address first and calls the opener only for an Openable verdict, so a refused address
 * starts nothing. The opener's own error text is passed on unchanged.
 */
#include "core/web/open_url.h"

#include "core/web/url_policy.h"

namespace qz::core {

CommandResult openUrl(const std::string& url, const BrowserOpener& open) {
    switch (judgeUrl(url)) {
    case UrlVerdict::Unparseable: return CommandResult::failure("open_url: unparseable URL");
    case UrlVerdict::NotWeb: return CommandResult::failure("open_url: rejected non-http(s) URL");
    case UrlVerdict::Openable: break;
    }
    const auto opened = open(url);
    if (!opened.ok()) return CommandResult::failure(opened.error());
    return CommandResult::success();
}

}  // namespace qz::core
