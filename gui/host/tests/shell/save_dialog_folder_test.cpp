// Where the diagnostics Save dialog opens: the Desktop, else Documents, else
// the home folder, whatever folder the program was started from; and where
// the folder picker opens: the home folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/commands/dispatcher.h"
#include "shell/dialog_commands.h"
#include "shell/save_dialog_folder.h"
#include "support/event_loop.h"
#include "support/scoped_env.h"
#include "support/user_folders.h"

namespace {

namespace fs = std::filesystem;

// Runs the real start-folder choice against made-up user folders, always with the working folder
// moved elsewhere first, so that a result taken from the working folder would be noticed. The Save
// dialog's tests ask saveDialogStartFolder directly. The picker's test goes through the
// dispatcher, finds the open dialog under its owner window, reads its folder and then cancels it.
// qtPath brings a filesystem path into Qt's cleaned form so both sides compare as equal text.
QString qtPath(const fs::path& p) { return QDir::cleanPath(QString::fromStdWString(p.wstring())); }

struct Case {
    const char* name;
    bool desktop;
    bool documents;
    const char* expected;  // "Desktop", "Documents", or "" for the home folder
};

TEST(SaveDialogStartFolder, DesktopThenDocumentsThenHomeNeverTheWorkingFolder) {
    const Case cases[] = {
        {"both folders", true, true, "Desktop"},
        {"no Desktop", false, true, "Documents"},
        {"neither", false, false, ""},
        {"only a Desktop", true, false, "Desktop"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, before the folders are created, so a Desktop made for one row
        // does not count in the next.
        qz::test::UserFolders user;
        QTemporaryDir elsewhere;
        ASSERT_TRUE(elsewhere.isValid());
        if (c.desktop) fs::create_directories(user.desktop());
        if (c.documents) fs::create_directories(user.documents());
        const QString working = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));

        const QString chosen = qz::shell::saveDialogStartFolder();
        // Put back before the comparisons, and before the temporary folder that was current is
        // removed.
        QDir::setCurrent(working);

        const std::string which = c.expected;
        // A std::string, because == on the table's char pointers would compare addresses and not
        // text.
        const fs::path expected = which == "Desktop"     ? user.desktop()
                                  : which == "Documents" ? user.documents()
                                                         : user.home();
        EXPECT_EQ(chosen.toStdString(), qtPath(expected).toStdString()) << c.name;
        EXPECT_NE(chosen.toStdString(), elsewhere.path().toStdString()) << c.name;
    }
}

TEST(SaveDialogStartFolder, FollowsTheConfiguredDesktopFolder) {
    qz::test::UserFolders user;
    fs::create_directories(user.root() / "Schreibtisch");
    // The usual Desktop exists too, so the configured folder has to win over it and not merely
    // stand in for it.
    fs::create_directories(user.desktop());
    user.configureDesktop(user.root() / "Schreibtisch");
    EXPECT_EQ(qz::shell::saveDialogStartFolder().toStdString(), qtPath(user.root() / "Schreibtisch").toStdString());
}

}  // namespace

// The folder picker, as the page's pick_folder opens it: in the home folder,
// whatever folder the program was started from; a cancel answers null.
TEST(FolderPickerStartFolder, PickFolderOpensInTheHomeFolderNotTheWorkingFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "on Windows the system's folder dialog chooses where it opens (the folder last used there)";
#endif
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(home.isValid() && elsewhere.isValid());
    qz::test::ScopedEnv homeVar("HOME", home.path().toStdString());
    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));

    qz::core::Dispatcher dispatcher;
    QWidget owner;
    qz::shell::registerDialogCommands(dispatcher, &owner);
    // Empty until the reply comes, which keeps "not answered yet" apart from an answer whose value
    // is null.
    std::optional<qz::core::CommandResult> answer;
    ASSERT_TRUE(dispatcher.dispatch("pick_folder", qz::core::Json::object(),
                                    [&answer](qz::core::CommandResult r) { answer = std::move(r); }));
    QFileDialog* dialog = nullptr;
    // The dialog is looked for among the owner's children while events run, as it need not exist
    // when dispatch returns.
    ASSERT_TRUE(qz::shelltest::runEventsUntil([&] {
        dialog = owner.findChild<QFileDialog*>();
        return dialog != nullptr;
    }));
    // Only now, with the dialog open: restored earlier, the dialog might not have seen the foreign
    // working folder.
    QDir::setCurrent(working);
    EXPECT_EQ(QDir::cleanPath(dialog->directory().absolutePath()).toStdString(),
              QDir::cleanPath(home.path()).toStdString());
    dialog->reject();
    ASSERT_TRUE(qz::shelltest::runEventsUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->ok);
    EXPECT_TRUE(answer->value.is_null()) << "a cancel answers null";
}
