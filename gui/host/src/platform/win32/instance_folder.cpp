/*
 * Finds the user's local application data folder, creating it if missing, and reports failure as
 * readable text.
 */
#include "platform/instance_folder.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/io_error.h"

namespace qz::platform {

Outcome<std::filesystem::path> instanceLockFolder() {
    using Result = Outcome<std::filesystem::path>;
    PWSTR raw = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &raw);
    if (FAILED(hr)) {
        if (raw != nullptr) CoTaskMemFree(raw);
        // An HRESULT that wraps a Win32 code is unwrapped for osError: 0x80070005 becomes 5.
        const long code = HRESULT_FACILITY(hr) == FACILITY_WIN32 ? HRESULT_CODE(hr) : static_cast<long>(hr);
        return Result::failure("the local application data folder is unknown: " + osError(code).text);
    }
    std::filesystem::path path(raw);
    // The path holds its own copy by now.
    CoTaskMemFree(raw);
    return Result::success(std::move(path));
}

}  // namespace qz::platform
