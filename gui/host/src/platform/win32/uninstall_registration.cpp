#include "platform/uninstall_registration.h"

#include <windows.h>

#include <vector>

#include "platform/io_error.h"

namespace qz::platform {

UninstallRegistration readUninstallRegistration() {
    using Failure = UninstallRegistration::Failure;
    HKEY key = nullptr;
    LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvane Zevovevor",
                               0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS) return {Failure::Open, osError(rc).text, {}};

    // Read the value whole, whatever its length; the key is closed whatever the outcome.
    UninstallRegistration result;
    DWORD type = 0;
    DWORD size = 0;
    std::vector<BYTE> data;
    for (;;) {
        rc = RegQueryValueExW(key, L"UninstallString", nullptr, &type, data.empty() ? nullptr : data.data(), &size);
        if (rc == ERROR_MORE_DATA || (rc == ERROR_SUCCESS && data.size() < size)) {
            data.resize(size);
            continue;
        }
        break;
    }
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return {Failure::Read, osError(rc).text, {}};
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) {
        return {Failure::Read, osError(ERROR_BAD_FILE_TYPE).text, {}};
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), size);
    result.value = decodeRegistryText(static_cast<RegistryType>(type), bytes);
    return result;
}

}  // namespace qz::platform
