/*
 * Connects command names to the window routines and the tray. The handlers keep references, not
 * copies, so the window routines and the tray's owning pointer must outlive them.
 */
#include "shell/shell_commands.h"

#include "core/commands/command_handlers.h"
#include "shell/dialog_commands.h"
#include "shell/tray.h"
#include "shell/window_routines.h"

namespace qz::shell {

void registerShellCommands(core::Dispatcher& d, WindowRoutines& windows, const std::unique_ptr<Tray>& tray,
                           QWidget* dialogParent) {
    using core::CommandResult;
    using core::Json;
    d.setHandler("show_window", core::syncHandler([&windows](const Json&) {
                     windows.showAndFocus();
                     return CommandResult::success();
                 }));
    d.setHandler("hide_window", core::syncHandler([&windows](const Json&) {
                     windows.hideAll();
                     return CommandResult::success();
                 }));
    // The owning pointer itself is captured by reference, so the handler can be registered before
    // the tray is created and still finds it later.
    d.setHandler("set_tray_attention", core::syncHandler([&tray](const Json& args) {
                     // Before the tray exists there is nothing to switch; still null.
                     if (tray) tray->setAttention(args.at("on").get<bool>());
                     return CommandResult::success();
                 }));
    registerDialogCommands(d, dialogParent);
}

}  // namespace qz::shell
