// Where the diagnostics Save dialog opens: the Desktop, else Documents, else
// the home folder, whatever folder the program was started from; and where
// the folder picker opens: the home folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/commands/dispatcher.h"
#include "shell/dialog_commands.h"
#include "shell/save_dialog_folder.h"
#include "support/event_loop.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

struct Case {
    const char* name;
    bool desktop;
    bool documents;
    const char* expected;  // relative to the home folder; "" for home itself
};

TEST(SaveDialogStartFolder, DesktopThenDocumentsThenHomeNeverTheWorkingFolder) {
    const Case cases[] = {
        {"both folders", true, true, "Desktop"},
        {"no Desktop", false, true, "Documents"},
        {"neither", false, false, ""},
        {"only a Desktop", true, false, "Desktop"},
    };
    for (const Case& c : cases) {
        QTemporaryDir home;
        QTemporaryDir elsewhere;
        ASSERT_TRUE(home.isValid() && elsewhere.isValid());
        const fs::path root = home.path().toStdString();
        if (c.desktop) fs::create_directories(root / "Desktop");
        if (c.documents) fs::create_directories(root / "Documents");
        fs::create_directories(root / ".config");  // no user-dirs.dirs: the standard names
        ScopedEnv homeVar("HOME", root.string());
        ScopedEnv configVar("XDG_CONFIG_HOME", (root / ".config").string());
        const QString working = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));

        const QString chosen = qz::shell::saveDialogStartFolder();
        QDir::setCurrent(working);

        const QString expected = QDir::cleanPath(QDir(home.path()).filePath(QString::fromUtf8(c.expected)));
        EXPECT_EQ(chosen.toStdString(), expected.toStdString()) << c.name;
        EXPECT_NE(chosen.toStdString(), elsewhere.path().toStdString()) << c.name;
    }
}

TEST(SaveDialogStartFolder, FollowsTheConfiguredDesktopFolder) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const fs::path root = home.path().toStdString();
    fs::create_directories(root / "Schreibtisch");
    fs::create_directories(root / "Desktop");
    fs::create_directories(root / ".config");
    std::ofstream(root / ".config" / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    ScopedEnv homeVar("HOME", root.string());
    ScopedEnv configVar("XDG_CONFIG_HOME", (root / ".config").string());
    EXPECT_EQ(qz::shell::saveDialogStartFolder().toStdString(), (root / "Schreibtisch").string());
}

}  // namespace

// The folder picker, as the page's pick_folder opens it: in the home folder,
// whatever folder the program was started from; a cancel answers null.
TEST(FolderPickerStartFolder, PickFolderOpensInTheHomeFolderNotTheWorkingFolder) {
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(home.isValid() && elsewhere.isValid());
    ScopedEnv homeVar("HOME", home.path().toStdString());
    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));

    qz::core::Dispatcher dispatcher;
    QWidget owner;
    qz::shell::registerDialogCommands(dispatcher, &owner);
    std::optional<qz::core::CommandResult> answer;
    ASSERT_TRUE(dispatcher.dispatch("pick_folder", qz::core::Json::object(),
                                    [&answer](qz::core::CommandResult r) { answer = std::move(r); }));
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(qz::shelltest::runEventsUntil([&] {
        dialog = owner.findChild<QFileDialog*>();
        return dialog != nullptr;
    }));
    QDir::setCurrent(working);
    EXPECT_EQ(QDir::cleanPath(dialog->directory().absolutePath()).toStdString(),
              QDir::cleanPath(home.path()).toStdString());
    dialog->reject();
    ASSERT_TRUE(qz::shelltest::runEventsUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->ok);
    EXPECT_TRUE(answer->value.is_null()) << "a cancel answers null";
}
