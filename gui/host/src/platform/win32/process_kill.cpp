#include "platform/process_kill.h"

#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/process.h"

namespace qz::platform {

void killByImageName(std::string_view imageName) {
    // taskkill lives in the system folder; never look it up on the search path.
    wchar_t system[MAX_PATH] = {};
    const unsigned n = GetSystemDirectoryW(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    LaunchRequest request;
    request.program = std::filesystem::path(system) / L"taskkill.exe";
    request.args = {"/F", "/IM", std::string(imageName)};
    auto launched = launch(request);  // standard handles to the null device, no console
    if (launched.ok()) launched.value().wait();
}

}  // namespace qz::platform
