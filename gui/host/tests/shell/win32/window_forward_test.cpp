// Show and activate of a real window on the Windows desktop: the shell's
// show-and-focus restores a minimised window and makes it the system's
// foreground window, over another window that had it.
#include <gtest/gtest.h>

#include <QWidget>

#include "shell/process_flags.h"
#include "shell/window_routines.h"
#include "support/event_loop.h"
#include "support/windows_desktop.h"

namespace {

using qz::shelltest::runEventsUntil;

TEST(DesktopWindow, ShowAndFocusRestoresAMinimisedWindowIntoTheForeground) {
    qz::shell::ProcessFlags flags;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Quorvane Zevovevor"));
    window.resize(320, 200);
    qz::shell::WindowRoutines windows(flags, &window);
    window.showMinimized();
    ASSERT_TRUE(runEventsUntil([&] { return IsIconic(qz::shelltest::nativeWindow(window)) != FALSE; }));
    QWidget other;
    other.setWindowTitle(QStringLiteral("Elsewhere"));
    other.show();
    other.activateWindow();
    ASSERT_TRUE(runEventsUntil([&] { return qz::shelltest::inForeground(other); }));

    windows.showAndFocus();
    EXPECT_TRUE(runEventsUntil([&] { return qz::shelltest::inForeground(window); }))
        << "the window is not restored into the foreground";
    EXPECT_FALSE(window.isMinimized());
}

}  // namespace
