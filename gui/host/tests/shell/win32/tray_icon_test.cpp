// The tray icon on the Windows desktop (Qt's `windows` platform; under Wine
// on a virtual display here): the shell's tray shows its icon in the
// notification area (read back from the screen) until it is removed, and a
// click on it (the notification area's NIN_SELECT, posted as it posts it)
// shows and activates the window.
#include <gtest/gtest.h>

#include <QWidget>

#include "shell/process_flags.h"
#include "shell/tray.h"
#include "shell/window_routines.h"
#include "support/desktop_tray_fixture.h"
#include "support/event_loop.h"
#include "support/windows_desktop.h"

namespace {

using qz::shelltest::runEventsUntil;

using DesktopTray = qz::shelltest::DesktopTrayFixture;

TEST_F(DesktopTray, TheIconIsShownInTheNotificationAreaUntilRemoved) {
    EXPECT_TRUE(runEventsUntil([] { return qz::shelltest::trayShowsColour(qz::shelltest::kTrayTestColour); }))
        << "the notification area does not show the tray icon";
    tray_->remove();
    EXPECT_TRUE(runEventsUntil([] { return !qz::shelltest::trayShowsColour(qz::shelltest::kTrayTestColour); }))
        << "the removed icon stayed in the notification area";
}

TEST_F(DesktopTray, AClickOnTheIconShowsAndActivatesTheWindow) {
    ASSERT_TRUE(runEventsUntil([] { return qz::shelltest::trayShowsColour(qz::shelltest::kTrayTestColour); }));
    ASSERT_FALSE(window_.isVisible());
    ASSERT_TRUE(qz::shelltest::postTrayIconClick());
    EXPECT_TRUE(runEventsUntil([&] { return qz::shelltest::inForeground(window_); }))
        << "the window was not shown in the foreground";
    EXPECT_TRUE(flags_.windowShown.load());
}

}  // namespace
