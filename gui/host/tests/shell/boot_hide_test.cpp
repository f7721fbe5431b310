// The boot-hide watcher wired into the shell: its thread reads the data
// folder named by APPDATA, and its hides reach the windows through the UI
// thread, where a window the user has asked to see is never hidden again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <QWidget>

#include "core/setup/boot_hide_watcher.h"
#include "core/text.h"
#include "shell/boot_hide.h"
#include "shell/process_flags.h"
#include "shell/window_routines.h"
#include "support/event_loop.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using qz::shelltest::runEventsUntil;

// APPDATA pointed at a fresh folder holding the data folder's files.
class DataFolder {
public:
    DataFolder() { fs::create_directories(root_ / "Quorvane"); }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(root_ / "Quorvane" / name, std::ios::binary) << text;
    }

private:
    qz::test::TempFolder root_{"qz-boot-hide-"};
    qz::test::ScopedEnv appdata_{"APPDATA", qz::core::pathToUtf8(root_.path())};
};

class BootHideTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.setWindowTitle(QStringLiteral("Quorvane Zevovevor"));
        window_.resize(320, 200);
        window_.show();
        ASSERT_TRUE(runEventsUntil([&] { return window_.isVisible(); }));
    }

    // Lets the watcher run to its end (about 3.6 s) with the UI thread's
    // events delivered all the while.
    void runWatcherToTheEnd(qz::shell::BootHide& watcher) {
        watcher.start();
        qz::shelltest::runEventsFor(qz::core::kBootHideTick * (qz::core::kBootHideTicks + 10));
    }

    DataFolder data_;
    qz::shell::ProcessFlags flags_;
    QWidget window_;
    qz::shell::WindowRoutines windows_{flags_, &window_};
};

TEST_F(BootHideTest, TheWindowsOfASetUpInstallAreHidden) {
    struct Case {
        const char* file;
        const char* text;
    };
    const Case proofs[] = {
        {"config.json", R"({"paired": true})"},
        {"config.json", R"({"profiles": {"classic_era": {"paired": true}}})"},
        {"status.json", R"({"daemonVersion": "1.4.0"})"},
    };
    for (const auto& proof : proofs) {
        DataFolder data;
        data.write(proof.file, proof.text);
        window_.show();
        ASSERT_TRUE(runEventsUntil([&] { return window_.isVisible(); }));
        {
            qz::shell::BootHide watcher(flags_, windows_);
            watcher.start();
            EXPECT_TRUE(runEventsUntil([&] { return !window_.isVisible(); })) << proof.file << " " << proof.text;
        }
        // The hides the watcher queued before it ended are done with before the next case.
        qz::shelltest::runEventsFor(std::chrono::milliseconds(100));
    }
}

TEST_F(BootHideTest, AnInstallThatIsNotSetUpKeepsItsWindow) {
    data_.write("config.json", R"({"paired": false})");
    data_.write("status.json", "{\"connected\": tru");  // torn, no proof
    {
        qz::shell::BootHide watcher(flags_, windows_);
        runWatcherToTheEnd(watcher);
    }
    qz::shelltest::runEventsFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(window_.isVisible());
}

TEST_F(BootHideTest, AWindowTheUserOpensIsNeverHiddenAgain) {
    data_.write("config.json", R"({"paired": true})");
    qz::shell::BootHide watcher(flags_, windows_);
    watcher.start();
    ASSERT_TRUE(runEventsUntil([&] { return !window_.isVisible(); }));
    // The tray's Open: hides already queued by the watcher must not undo it.
    windows_.showAndFocus();
    ASSERT_TRUE(window_.isVisible());
    qz::shelltest::runEventsFor(qz::core::kBootHideTick * (qz::core::kBootHideTicks + 10));
    EXPECT_TRUE(window_.isVisible());
}

}  // namespace
