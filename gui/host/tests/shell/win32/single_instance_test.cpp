// The single-instance hand-over between two processes on the Windows
// desktop: a second launch (this test program started again, see
// support/second_launch.h) finds the running instance through its lock,
// allows it the foreground and tells it to show; the running instance shows
// and activates its window, which comes to the foreground. Wine does not
// enforce the foreground lock (any process may take the foreground there), so
// that the allowance is what lets the window forward is checked on Windows
// (docs/windows-release.md).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QWidget>

#include "shell/process_flags.h"
#include "shell/single_instance.h"
#include "shell/window_routines.h"
#include "support/event_loop.h"
#include "support/second_launch.h"
#include "support/windows_desktop.h"

namespace {

using qz::shelltest::runEventsUntil;

// A second launch of `identifier` in a process of its own; its exit code.
int secondLaunch(const QString& identifier) {
    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(qz::shelltest::kSecondLaunchFlag), identifier});
    if (!second.waitForStarted(20000)) return -1;
    // The events keep running: the running instance answers on this thread.
    if (!runEventsUntil([&] { return second.state() == QProcess::NotRunning; }, std::chrono::seconds(30))) return -2;
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -3;
}

TEST(DesktopSingleInstance, ASecondLaunchHandsOverAndTheWindowComesForwardWineEnforcesNoForegroundLock) {
    const QString identifier = QStringLiteral("qz-shell-test-%1").arg(QCoreApplication::applicationPid());
    qz::shell::ProcessFlags flags;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Quorvane Zevovevor"));
    window.resize(320, 200);
    qz::shell::WindowRoutines windows(flags, &window);
    // Another window holds the foreground when the second launch comes.
    QWidget other;
    other.setWindowTitle(QStringLiteral("Elsewhere"));
    other.show();
    other.activateWindow();
    ASSERT_TRUE(runEventsUntil([&] { return qz::shelltest::inForeground(other); }));

    qz::shell::SingleInstance first(identifier);
    ASSERT_TRUE(first.claimOrHandOver()) << "the first launch must hold the instance";
    int launches = 0;
    first.setOnSecondLaunch([&] {
        ++launches;
        windows.showAndFocus();
    });

    EXPECT_EQ(secondLaunch(identifier), 0) << "the second launch did not hand over";
    EXPECT_TRUE(runEventsUntil([&] { return launches == 1 && qz::shelltest::inForeground(window); }))
        << "the running instance did not bring its window forward (launches seen: " << launches << ")";
}

TEST(DesktopSingleInstance, ALaunchWithNoInstanceRunningClaimsItself) {
    const QString identifier = QStringLiteral("qz-shell-test-alone-%1").arg(QCoreApplication::applicationPid());
    EXPECT_EQ(secondLaunch(identifier), qz::shelltest::kSecondLaunchFoundNoInstance);
}

}  // namespace
