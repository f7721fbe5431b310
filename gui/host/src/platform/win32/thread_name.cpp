#include "platform/thread_name.h"

#include <windows.h>

namespace qz::platform {

void setCurrentThreadName(const std::string& name) {
    // SetThreadDescription exists from Windows 10 1607 on; looked up at run
    // time so that the program still starts where it is missing (a name is
    // only a debugging aid).
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) return;
    const auto set = reinterpret_cast<SetDescription>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
    if (set == nullptr) return;
    const int n = MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, nullptr, 0);
    if (n <= 0) return;
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, wide.data(), n);
    set(GetCurrentThread(), wide.c_str());
}

}  // namespace qz::platform
