/*
 * Hands a URL to the program registered for it through the shell's open verb, and reports failure
 * as text.
 */
#include "platform/url_opener.h"
#include "platform/win32/wide_text.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "platform/io_error.h"

namespace qz::platform {

Outcome<Done> openInDefaultBrowser(const std::string& url) {
    const std::wstring target = widen(url);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // Finishes the launch before returning, so target outlives its use, and suppresses the shell's
    // own error boxes.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = target.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) return Outcome<Done>::failure("failed to open URL: " + lastOsError().text);
    return done();
}

}  // namespace qz::platform
