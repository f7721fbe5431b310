#include "platform/foreground.h"

#include <windows.h>

namespace qz::platform {

void allowForegroundFor(std::uint64_t pid) { AllowSetForegroundWindow(static_cast<DWORD>(pid)); }

void bringWindowForward(std::uintptr_t nativeWindow) {
    const HWND window = reinterpret_cast<HWND>(nativeWindow);
    if (window == nullptr || !IsWindow(window)) return;
    // SetForegroundWindow doesn't restore a minimized window.
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    BringWindowToTop(window);
}

}  // namespace qz::platform
