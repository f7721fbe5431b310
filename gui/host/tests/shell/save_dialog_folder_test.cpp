// Where the diagnostics Save dialog opens: the Desktop, else Documents, else
// the home folder, whatever folder the program was started from.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>

#include "shell/save_dialog_folder.h"
#include "support/user_folders.h"

namespace {

namespace fs = std::filesystem;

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
        qz::test::UserFolders user;
        QTemporaryDir elsewhere;
        ASSERT_TRUE(elsewhere.isValid());
        if (c.desktop) fs::create_directories(user.desktop());
        if (c.documents) fs::create_directories(user.documents());
        const QString working = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));

        const QString chosen = qz::shell::saveDialogStartFolder();
        QDir::setCurrent(working);

        const std::string which = c.expected;
        const fs::path expected = which == "Desktop" ? user.desktop() : which == "Documents" ? user.documents() : user.home();
        EXPECT_EQ(chosen.toStdString(), qtPath(expected).toStdString()) << c.name;
        EXPECT_NE(chosen.toStdString(), elsewhere.path().toStdString()) << c.name;
    }
}

TEST(SaveDialogStartFolder, FollowsTheConfiguredDesktopFolder) {
    qz::test::UserFolders user;
    fs::create_directories(user.root() / "Schreibtisch");
    fs::create_directories(user.desktop());
    user.configureDesktop(user.root() / "Schreibtisch");
    EXPECT_EQ(qz::shell::saveDialogStartFolder().toStdString(), qtPath(user.root() / "Schreibtisch").toStdString());
}

}  // namespace
