#pragma once
// Bringing the running instance's window to the front when the program is
// launched a second time. Windows gives the foreground only to the process
// that has it or to one it was handed to: the second launch (which the
// member just started, so it has it) hands it to the first, which then
// brings its window forward. Elsewhere the toolkit's raise and activate do
// the whole job and these calls do nothing.

#include <cstdint>

namespace qz::platform {

// Called by the second launch: lets process `pid` (the running instance)
// take the foreground. Windows: AllowSetForegroundWindow. POSIX: nothing.
void allowForegroundFor(std::uint64_t pid);

// Called by the running instance once its window is shown: restores it when
// minimised and makes it the foreground window. `nativeWindow` is the
// toolkit's native handle of a shown top-level window. Windows: the window's
// HWND through ShowWindow and SetForegroundWindow. POSIX: nothing.
void bringWindowForward(std::uintptr_t nativeWindow);

}  // namespace qz::platform
