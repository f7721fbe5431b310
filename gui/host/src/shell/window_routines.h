#pragma once
// Showing and hiding the process's windows. Only user actions (tray click,
// the tray's Open item, a second launch, a notification click) and the page's
// own show_window call reach show-and-focus.

#include <QPointer>
#include <QWidget>

#include "shell/process_flags.h"

namespace qz::shell {

class WindowRoutines {
public:
    WindowRoutines(ProcessFlags& flags, QWidget* mainWindow) : flags_(flags), main_(mainWindow) {}

    // Sets the window-shown flag first, then restores, shows and focuses every
    // titled top-level window of the process, the main window last.
    void showAndFocus();

    // Hides every visible top-level window of the process. The page keeps
    // running and the tray stays.
    void hideAll();

    // hideAll from another thread: queued to the UI thread, and skipped there
    // when the window has been shown in the meantime (the boot-hide watcher
    // must never undo a user's click).
    void hideAllUnlessShownFromAnyThread();

    QWidget* mainWindow() const { return main_; }

private:
    ProcessFlags& flags_;
    QPointer<QWidget> main_;
};

}  // namespace qz::shell
