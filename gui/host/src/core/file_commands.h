#pragma once
// Registers the file, log and diagnostics commands the core answers inline:
// read_status, read_config, write_config, read_log, open_folder,
// reveal_item and save_diagnostics_to_desktop. The dialog commands
// (pick_folder, save_diagnostics_via_dialog) belong to the shell.

#include "core/dispatcher.h"

namespace qz::core {

void registerFileCommands(Dispatcher& dispatcher);

}  // namespace qz::core
