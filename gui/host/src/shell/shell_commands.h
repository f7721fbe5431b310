#pragma once
// The host commands that the shell itself answers: show_window, hide_window
// and set_tray_attention (on the UI thread, always null), and the two dialog
// commands, whose dialogs belong to `dialogParent`.

#include <memory>

#include "core/commands/dispatcher.h"

class QWidget;

namespace qz::shell {

class Tray;
class WindowRoutines;

void registerShellCommands(core::Dispatcher& dispatcher, WindowRoutines& windows, const std::unique_ptr<Tray>& tray,
                           QWidget* dialogParent);

}  // namespace qz::shell
