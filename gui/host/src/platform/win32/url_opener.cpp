#include "platform/url_opener.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "platform/io_error.h"

namespace qz::platform {
namespace {

std::wstring widen(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

}  // namespace

Outcome<Done> openInDefaultBrowser(const std::string& url) {
    const std::wstring target = widen(url);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = target.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) return Outcome<Done>::failure("failed to open URL: " + lastOsError().text);
    return done();
}

}  // namespace qz::platform
