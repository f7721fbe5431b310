#pragma once
// The Windows desktop tests' set-up: a titled window, the shell's window
// routines over it, and the shell's tray with the test picture, whose click
// shows and focuses the window.

#include <gtest/gtest.h>

#include <memory>

#include <QString>
#include <QWidget>

#include "shell/process_flags.h"
#include "shell/tray.h"
#include "shell/window_routines.h"
#include "support/windows_desktop.h"

namespace qz::shelltest {

class DesktopTrayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        window_.setWindowTitle(QStringLiteral("Quorvane Zevovevor"));
        window_.resize(320, 200);
        auto tray = qz::shell::Tray::create(QStringLiteral("Quorvane Zevovevor"), trayTestPicture(),
                                            {[this] { windows_.showAndFocus(); }, [] {}});
        ASSERT_TRUE(tray.ok()) << tray.error();
        tray_ = std::move(tray.value());
    }

    qz::shell::ProcessFlags flags_;
    QWidget window_;
    qz::shell::WindowRoutines windows_{flags_, &window_};
    std::unique_ptr<qz::shell::Tray> tray_;
};

}  // namespace qz::shelltest
