#pragma once
// Process-wide web engine settings that must be in place before the
// application object exists.

#include "core/config/shell_config.h"

namespace qz::shell {

// Keeps the hidden page's timers on time: without this the engine stretches
// timers of a hidden page to once a minute after a few minutes, which would
// stall the status poll. Appends to QTWEBENGINE_CHROMIUM_FLAGS, keeping what
// is already set.
void keepHiddenPageTimersOnTime();

// Registers the page's own secure scheme (e.g. quorvane://localhost/).
void registerPageScheme(const core::ShellConfig& config);

}  // namespace qz::shell
