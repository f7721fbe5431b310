// Where the diagnostics Save dialog opens: the Desktop, else Documents, else
// the home folder, whatever folder the program was started from.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "shell/save_dialog_folder.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // getenv points into the environment itself, so the old value is copied into a string
        // before setenv can overwrite it.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    // An empty optional means the variable was not set at all. It is then unset again, because a
    // variable set to "" is not the same as a missing one.
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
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
        // Each case gets its own home, so a Desktop made for one case cannot satisfy the next.
        QTemporaryDir home;
        QTemporaryDir elsewhere;
        ASSERT_TRUE(home.isValid() && elsewhere.isValid());
        const fs::path root = home.path().toStdString();
        if (c.desktop) fs::create_directories(root / "Desktop");
        if (c.documents) fs::create_directories(root / "Documents");
        fs::create_directories(root / ".config");  // no user-dirs.dirs: the standard names
        ScopedEnv homeVar("HOME", root.string());
        // Both variables point into the temporary home, so a configuration folder set in the
        // tester's own environment has no say in the result.
        ScopedEnv configVar("XDG_CONFIG_HOME", (root / ".config").string());
        const QString working = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));

        const QString chosen = qz::shell::saveDialogStartFolder();
        // The working folder is put back before the checks and before elsewhere is deleted at the
        // end of the iteration.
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
    // A plain Desktop exists as well, so the result shows that the configured name wins over the
    // standard one.
    fs::create_directories(root / "Desktop");
    fs::create_directories(root / ".config");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the folder lookup below can read it.
    std::ofstream(root / ".config" / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    ScopedEnv homeVar("HOME", root.string());
    ScopedEnv configVar("XDG_CONFIG_HOME", (root / ".config").string());
    EXPECT_EQ(qz::shell::saveDialogStartFolder().toStdString(), (root / "Schreibtisch").string());
}

}  // namespace
