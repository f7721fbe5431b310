#include "platform/uninstall_registration.h"

#include <windows.h>

#include <vector>

#include "platform/io_error.h"

namespace qz::platform {

Outcome<std::string, RegistrationError> readUninstallRegistration() {
    using Result = Outcome<std::string, RegistrationError>;
    using Step = RegistrationError::Step;
    HKEY key = nullptr;
    LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER,
                               L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvane Zevovevor", 0,
                               KEY_READ, &key);
    if (rc != ERROR_SUCCESS) return Result::failure({Step::Open, osError(rc).text});

    // Read the value whole, whatever its length; the key is closed whatever the outcome.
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
    if (rc != ERROR_SUCCESS) return Result::failure({Step::Read, osError(rc).text});
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) {
        return Result::failure({Step::Read, osError(ERROR_BAD_FILE_TYPE).text});
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), size);
    return Result::success(decodeRegistryText(static_cast<RegistryType>(type), bytes));
}

}  // namespace qz::platform
