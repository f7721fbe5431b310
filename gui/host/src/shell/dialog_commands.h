#pragma once
// The dialog commands: `pick_folder` (the system's folder picker) and
// `save_diagnostics_via_dialog` (the system's Save dialog, then the same
// writer as the Desktop save). The handlers run on the UI thread, open the
// dialog without blocking it and answer when the user does: the chosen
// path, null on cancel, or "channel closed" when the dialog goes away
// without an answer (its parent window destroyed, the application ending).

#include "core/commands/dispatcher.h"

class QWidget;

namespace qz::shell {

// `parent` owns the dialogs (may be null); it must outlive the dispatcher's
// use of these handlers or be a QObject whose destruction closes them.
void registerDialogCommands(core::Dispatcher& dispatcher, QWidget* parent);

}  // namespace qz::shell
