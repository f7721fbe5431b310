// Show and activate of a real window on the Windows desktop: the shell's
// show-and-focus brings its window into the foreground over another window
// that has it, from hidden, minimised, or shown behind. Wine lets any
// process take the foreground; that a background process's window comes
// forward on Windows (through the hand-over of a second launch) is checked
// there (docs/windows-release.md).
#include <gtest/gtest.h>

#include <QWidget>

#include "shell/process_flags.h"
#include "shell/window_routines.h"
#include "support/event_loop.h"
#include "support/windows_desktop.h"

namespace {

using qz::shelltest::inForeground;
using qz::shelltest::runEventsUntil;

enum class Start { Hidden, Minimised, Behind };

TEST(DesktopWindow, ShowAndFocusBringsTheWindowIntoTheForegroundFromEveryState) {
    struct Case {
        const char* name;
        Start start;
    };
    const Case cases[] = {{"hidden", Start::Hidden}, {"minimised", Start::Minimised}, {"behind", Start::Behind}};
    for (const Case& c : cases) {
        qz::shell::ProcessFlags flags;
        QWidget window;
        window.setWindowTitle(QStringLiteral("Quorvane Zevovevor"));
        window.setGeometry(100, 100, 320, 200);
        qz::shell::WindowRoutines windows(flags, &window);
        if (c.start == Start::Minimised) {
            window.showMinimized();
            ASSERT_TRUE(runEventsUntil([&] { return qz::shelltest::minimised(window); })) << c.name;
        } else if (c.start == Start::Behind) {
            window.show();
            ASSERT_TRUE(runEventsUntil([&] { return inForeground(window); })) << c.name;
        }
        // Another window over it takes the foreground.
        QWidget other;
        other.setWindowTitle(QStringLiteral("Elsewhere"));
        other.setGeometry(80, 80, 400, 300);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(runEventsUntil([&] { return inForeground(other); })) << c.name;

        windows.showAndFocus();
        EXPECT_TRUE(runEventsUntil([&] { return inForeground(window); })) << c.name << ": not in the foreground";
        EXPECT_FALSE(window.isMinimized()) << c.name;
        EXPECT_TRUE(flags.windowShown.load()) << c.name;
    }
}

}  // namespace
