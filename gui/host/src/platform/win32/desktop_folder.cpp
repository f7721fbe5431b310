#include "platform/desktop_folder.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/io_error.h"

namespace qz::platform {

Outcome<std::filesystem::path> desktopFolder() {
    PWSTR raw = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(FOLDERID_Desktop, KF_FLAG_DEFAULT, nullptr, &raw);
    if (FAILED(hr)) {
        if (raw != nullptr) CoTaskMemFree(raw);
        // A Win32 error wrapped in an HRESULT reads best as its own code.
        const long code = HRESULT_FACILITY(hr) == FACILITY_WIN32 ? HRESULT_CODE(hr) : static_cast<long>(hr);
        return Outcome<std::filesystem::path>::failure(osError(code).text);
    }
    std::filesystem::path path(raw);
    CoTaskMemFree(raw);
    return Outcome<std::filesystem::path>::success(std::move(path));
}

}  // namespace qz::platform
