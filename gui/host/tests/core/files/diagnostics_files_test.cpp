/*
 * Checks where the Desktop folder is found and how a diagnostics report is saved there or at a
 * chosen path. HOME and the user-dirs file decide the folder; the save then answers the path it
 * wrote, or an error text. The failure tests also count the files left in the folder, because a
 * save must leave either the complete new report or the older one.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "core/files/diagnostics_files.h"
#include "platform/desktop_folder.h"
#include "support/file_test_support.h"

namespace fs = std::filesystem;

namespace {

// HOME and XDG_CONFIG_HOME point into a scratch folder.
class DesktopTest : public ::testing::Test {
protected:
    qz::test::ScratchFolder scratch;
    fs::path home = scratch / "home of Zoë";
    qz::test::EnvOverride homeEnv{"HOME", home.string()};
    // Unset, so the lookup falls back to .config below HOME.
    qz::test::EnvOverride configEnv{"XDG_CONFIG_HOME", std::nullopt};

    // Leaves the Desktop folder out on purpose: tests that need it make it, and one checks that
    // saving does.
    void SetUp() override { fs::create_directories(home / ".config"); }
    void userDirs(const std::string& text) { qz::test::writeBytes(home / ".config" / "user-dirs.dirs", text); }
};

}  // namespace

TEST_F(DesktopTest, DesktopFolderFollowsTheUserDirsFile) {
    struct Case {
        const char* userDirs;  // nullptr: no file
        fs::path expected;
    };
    // The cases fix the parsing rules: $HOME is expanded, blanks around the equals sign are
    // allowed, escaped quotes are unescaped, and the last valid line wins. A relative path, a
    // longer key or a missing closing quote is passed over, which leaves home/Desktop.
    const std::vector<Case> cases = {
        {nullptr, home / "Desktop"},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Skrivbord\"\n", home / "Skrivbord"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/dl\"\n  XDG_DESKTOP_DIR = \"/srv/desk \\\"top\\\"\"\n", "/srv/desk \"top\""},
        {"XDG_DESKTOP_DIR=\"$HOME/\"\n", home},
        {"XDG_DESKTOP_DIR=\"relative/not/allowed\"\n", home / "Desktop"},
        {"XDG_DESKTOP_DIR=\"$HOME/one\"\nXDG_DESKTOP_DIR=\"$HOME/two\"\n", home / "two"},
        {"XDG_DESKTOP_DIR_OLD=\"$HOME/old\"\nXDG_DESKTOP_DIR=\"$HOME/unterminated\n", home / "Desktop"},
    };
    for (const auto& c : cases) {
        // Clears the file of the case before, so that a nullptr case really has none; removing an
        // absent file is no error.
        fs::remove(home / ".config" / "user-dirs.dirs");
        if (c.userDirs != nullptr) userDirs(c.userDirs);
        const auto desktop = qz::platform::desktopFolder();
        ASSERT_TRUE(desktop.ok()) << desktop.error();
        EXPECT_EQ(desktop.value(), c.expected) << (c.userDirs ? c.userDirs : "(no file)");
    }
}

TEST_F(DesktopTest, XdgConfigHomeMovesTheUserDirsFile) {
    // Placed at the default spot, this entry would show up in the result if XDG_CONFIG_HOME were
    // not followed.
    userDirs("XDG_DESKTOP_DIR=\"$HOME/ignored\"\n");
    fs::create_directories(scratch / "cfg");
    qz::test::writeBytes(scratch / "cfg" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    qz::test::EnvOverride xdg("XDG_CONFIG_HOME", (scratch / "cfg").string());
    EXPECT_EQ(qz::platform::desktopFolder().value(), home / "Bureau");
}

TEST_F(DesktopTest, SavingTwiceLeavesOneFileWithTheSecondTextAndTheSamePath) {
    fs::create_directories(home / "Desktop");
    const std::string name = "Quorvane-diagnostics-2025-03-09.txt";
    const auto first = qz::core::saveDiagnosticsToDesktop(name, "first report, much longer than the second\n");
    const auto second = qz::core::saveDiagnosticsToDesktop(name, "second\r\n");
    ASSERT_TRUE(first.ok) << first.error;
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_EQ(first.value, second.value);
    EXPECT_EQ(second.value, (home / "Desktop" / name).string());
    EXPECT_EQ(qz::test::readBytes(home / "Desktop" / name), "second\r\n");
    // One entry means that neither a temporary file nor a second, renamed copy was left.
    EXPECT_EQ(std::distance(fs::directory_iterator(home / "Desktop"), fs::directory_iterator()), 1);
}

TEST_F(DesktopTest, AFirstSaveOnADesktopNeverSetUpMakesTheDefaultFolder) {
    ASSERT_FALSE(fs::exists(home / "Desktop"));
    const auto saved = qz::core::saveDiagnosticsToDesktop("report.txt", "x");
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(qz::test::readBytes(home / "Desktop" / "report.txt"), "x");
}

TEST_F(DesktopTest, SaveFailuresAreTexts) {
    // A configured Desktop folder that is gone is not made: the system's own text.
    userDirs("XDG_DESKTOP_DIR=\"$HOME/Gone\"\n");
    const auto missing = qz::core::saveDiagnosticsToDesktop("report.txt", "x");
    EXPECT_EQ(missing.error, "No such file or directory (os error 2)");
    EXPECT_FALSE(fs::exists(home / "Gone"));
    userDirs("");

    // The third argument takes the place of the Desktop lookup, so its failure can be forced; its
    // text follows a fixed prefix.
    const auto unresolved = qz::core::saveDiagnosticsToDesktop("report.txt", "x", [] {
        return qz::platform::Outcome<std::filesystem::path>::failure("unknown path");
    });
    EXPECT_EQ(unresolved.error, "cannot resolve Desktop: unknown path");

    // Only a plain name is written, so nothing lands outside the Desktop, and
    // the file written is the one answered.
    fs::create_directories(home / "Desktop");
    // The length 17 is nine characters, the NUL and seven more. Without it the string would end at
    // the NUL and be a plain name.
    const std::string nul("abuse-nul\0.bashrc", 17);
    for (const std::string& name :
         std::vector<std::string>{"../escaped.txt", "sub/report.txt", "/tmp/report.txt", "..", ".", "", nul}) {
        EXPECT_EQ(qz::core::saveDiagnosticsToDesktop(name, "x").error, "not a plain file name") << name;
    }
    EXPECT_FALSE(fs::exists(home / "escaped.txt"));
    EXPECT_TRUE(fs::is_empty(home / "Desktop")) << "a name cut short at its NUL was written";
}

TEST_F(DesktopTest, SavingAtAChosenPathAnswersThatPath) {
    const fs::path chosen = scratch / "chosen \"folder\" Å" / "report.txt";
    fs::create_directories(chosen.parent_path());
    const auto saved = qz::core::saveDiagnosticsAt(chosen, "report");
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(saved.value, chosen.string());
    EXPECT_EQ(qz::test::readBytes(chosen), "report");

    // A path that is not UTF-8 is answered with U+FFFD in its place.
    const fs::path odd = scratch / "caf\xE9.txt";
    const auto oddSaved = qz::core::saveDiagnosticsAt(odd, "x");
    ASSERT_TRUE(oddSaved.ok) << oddSaved.error;
    // The file keeps its raw byte on disk, so the answered text is not the exact name of the file.
    EXPECT_EQ(oddSaved.value, (scratch / "caf\xEF\xBF\xBD.txt").string());
}

TEST_F(DesktopTest, AFailedSaveLeavesNoPartialFileAndKeepsTheOlderReport) {
    fs::create_directories(home / "Desktop");
    const std::string name = "Quorvane-diagnostics-2025-03-09.txt";
    // Gives the failing save below an older report that it could damage.
    ASSERT_TRUE(qz::core::saveDiagnosticsToDesktop(name, "older report\n").ok);

    // A file size limit makes the write fail part of the way through, as a
    // full disk does.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process; ignored, it lets the write return EFBIG, which is error
    // 27.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit drops, so it can be raised again without privileges. Of the 1048576
    // bytes, the first 4096 fit before the write fails.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto failed = qz::core::saveDiagnosticsToDesktop(name, std::string(1 << 20, 'x'));
    // The limit holds for the whole process, so it is lifted before anything else writes a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error, "File too large (os error 27)");
    EXPECT_EQ(qz::test::readBytes(home / "Desktop" / name), "older report\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(home / "Desktop"), fs::directory_iterator()), 1)
        << "no temporary file is left";

    // A Desktop that cannot be written to gets the system's text and no file.
    const fs::path locked = scratch / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const auto refused = qz::core::saveDiagnosticsAt(locked / "report.txt", "x");
    // Write access comes back before the checks, so the scratch folder can be cleared whatever
    // they find.
    fs::permissions(locked, fs::perms::owner_all);
    // Root may write despite the missing bit, so the refusal is expected only for other users.
    if (geteuid() != 0) {
        EXPECT_EQ(refused.error, "Permission denied (os error 13)");
        EXPECT_TRUE(fs::is_empty(locked));
    }
}
