#include "platform/thread_name.h"

#include <windows.h>

namespace qz::platform {

void setCurrentThreadName(const std::string& name) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, wide.data(), n);
    SetThreadDescription(GetCurrentThread(), wide.c_str());
}

}  // namespace qz::platform
