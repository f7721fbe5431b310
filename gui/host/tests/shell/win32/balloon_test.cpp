// Notifications on the Windows desktop: the system's delivery there is the
// tray icon's balloon, and a click on it shows and activates the window.
// Wine's notification area never reports a real click on a balloon (it
// sends only NIN_SELECT and WM_CONTEXTMENU), so the click test posts the
// NIN_BALLOONUSERCLICK that Windows sends; a real click is checked on
// Windows (docs/windows-release.md).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QWidget>

#include <memory>
#include <string>

#include "shell/notifier.h"
#include "shell/process_flags.h"
#include "shell/tray.h"
#include "shell/window_routines.h"
#include "support/desktop_tray_fixture.h"
#include "support/event_loop.h"
#include "support/windows_desktop.h"

namespace {

using qz::shelltest::runEventsUntil;

class DesktopBalloon : public qz::shelltest::DesktopTrayFixture {
protected:
    void SetUp() override {
        DesktopTrayFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(runEventsUntil([] { return qz::shelltest::trayShowsColour(qz::shelltest::kTrayTestColour); }));
        notifier_ = qz::shell::createSystemNotifier(
            {QStringLiteral("Quorvane Zevovevor"), qz::shelltest::trayTestPicture(),
             [this] { return tray_ ? tray_->icon() : nullptr; }, [this] { windows_.showAndFocus(); }});
    }

    std::string post(const QString& title, const QString& body) {
        std::string answer = "no answer";
        notifier_->notify(title, body, [&](qz::core::Outcome<unsigned> sent) {
            answer = sent.ok() ? std::to_string(sent.value()) : "error: " + sent.error();
        });
        return answer;
    }

    std::unique_ptr<qz::shell::Notifier> notifier_;
};

TEST_F(DesktopBalloon, ANotificationShowsAsABalloonOfTheTrayIcon) {
    const std::wstring body = L"Account Zyr\u00e9l stopped reporting";
    ASSERT_TRUE(notifier_->permissionGranted());
    EXPECT_EQ(post(QStringLiteral("Capture"), QString::fromStdWString(body)), "1");
    EXPECT_TRUE(runEventsUntil([&] { return qz::shelltest::balloonShown(body); }))
        << "no balloon with the notification's text appeared";
}

TEST_F(DesktopBalloon, AClickPostedAsWindowsSendsItShowsAndActivatesTheWindowWineSendsNone) {
    ASSERT_FALSE(window_.isVisible());
    ASSERT_EQ(post(QStringLiteral("Capture"), QStringLiteral("Click me")), "1");
    ASSERT_TRUE(qz::shelltest::postBalloonClick());
    EXPECT_TRUE(runEventsUntil([&] { return qz::shelltest::inForeground(window_); }))
        << "a click on the balloon did not bring the window forward";
    EXPECT_TRUE(flags_.windowShown.load());
}

}  // namespace
