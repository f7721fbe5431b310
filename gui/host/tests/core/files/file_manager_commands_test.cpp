// open_folder and reveal_item observed through a fake `xdg-open` on PATH and
// a recording FileManager1 service on a private session bus.

#include <gtest/gtest.h>

#include "core/files/file_manager_commands.h"
#include "support/file_test_support.h"

using qz::core::CommandResult;
namespace fs = std::filesystem;

namespace {

// A session bus of the test's own, with no services but those it adds.
class PrivateBus {
public:
    PrivateBus(const fs::path& folder) {
        fs::create_directories(folder / "services");
        servicesFolder_ = folder / "services";
        qz::test::writeBytes(folder / "bus.conf", R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <servicedir>)" + servicesFolder_.string() + R"(</servicedir>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
        daemon_.emplace(std::vector<std::string>{"dbus-daemon", "--config-file=" + (folder / "bus.conf").string(),
                                                 "--nofork", "--print-address"});
        if (auto line = daemon_->readLine()) address_ = *line;
    }
    const std::string& address() const { return address_; }
    const fs::path& servicesFolder() const { return servicesFolder_; }

private:
    std::optional<qz::test::HelperProcess> daemon_;
    std::string address_;
    fs::path servicesFolder_;
};

class FileManagerTest : public ::testing::Test {
protected:
    qz::test::ScratchFolder scratch;
    fs::path bin = scratch / "bin";
    fs::path xdgLog = scratch / "xdg-open.log";
    fs::path showLog = scratch / "show-items.log";
    // Blanks, quotes, a comma and non-ASCII letters: every one must arrive unchanged.
    fs::path odd = scratch / "Zoë's \"raid\" notes, Åsa";
    std::optional<qz::test::EnvOverride> path, logEnv, busEnv;
    std::optional<PrivateBus> bus;

    void SetUp() override {
        fs::create_directories(bin);
        fs::create_directories(odd / "sub folder");
        qz::test::writeBytes(odd / "report 1.txt", "x");
        // Writes its arguments NUL-separated, then renames, so a reader sees all or nothing.
        qz::test::writeExecutable(bin / "xdg-open",
                                  "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$QZ_XDG_LOG.part\" && "
                                  "mv \"$QZ_XDG_LOG.part\" \"$QZ_XDG_LOG\"\n");
        path.emplace("PATH", bin.string() + ":" + std::getenv("PATH"));
        logEnv.emplace("QZ_XDG_LOG", xdgLog.string());
        bus.emplace(scratch / "bus");
        ASSERT_FALSE(bus->address().empty());
        busEnv.emplace("DBUS_SESSION_BUS_ADDRESS", bus->address());
    }

    // The arguments the fake xdg-open got, once it has run.
    std::vector<std::string> xdgOpenArgs() {
        if (!qz::test::eventually([&] { return fs::exists(xdgLog); })) return {"(xdg-open never ran)"};
        const std::string bytes = qz::test::readBytes(xdgLog);
        fs::remove(xdgLog);
        std::vector<std::string> args;
        for (size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
            args.push_back(bytes.substr(start, end - start));
        }
        return args;
    }

    std::string nextShowItemsLine() {
        std::string text;
        qz::test::eventually([&] {
            text = qz::test::readBytes(showLog);
            return !text.empty() && text.back() == '\n';
        });
        fs::remove(showLog);
        return text;
    }
};

void expectNull(const CommandResult& r) {
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.value.is_null());
}

// The file URI of `odd`/report 1.txt as a file manager must receive it.
std::string oddReportUri(const fs::path& scratch) {
    return "file://" + scratch.string() + "/Zo%C3%AB%27s%20%22raid%22%20notes%2C%20%C3%85sa/report%201.txt";
}

}  // namespace

TEST_F(FileManagerTest, OpenFolderShowsTheFolderOrTheOneHoldingThePath) {
    fs::create_directory_symlink(odd / "sub folder", scratch / "link to sub");
    struct Case {
        fs::path given;
        std::string opened;
    };
    const std::vector<Case> cases = {
        {odd, odd.string()},                                            // a folder
        {odd / "report 1.txt", odd.string()},                           // a file: its folder
        {odd / "not yet written.txt", odd.string()},                    // nothing there: its folder
        {odd / "gone" / "", odd.string()},                              // a trailing separator
        {scratch / "link to sub", (scratch / "link to sub").string()},  // a link to a folder, as given
        {"/", "/"},
    };
    for (const auto& c : cases) {
        expectNull(qz::core::openFolder(c.given.string()));
        EXPECT_EQ(xdgOpenArgs(), std::vector<std::string>{c.opened}) << c.given;
    }
}

TEST_F(FileManagerTest, OpenFolderRefusals) {
    struct Case {
        std::string given;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"", "no parent folder"},
        {(odd / "missing" / "report.txt").string(), "folder does not exist"},
        // A file in the folder's place would be opened by its own program: refused.
        {(odd / "report 1.txt" / "inside").string(), "folder does not exist"},
        {"relative-nothing", "folder does not exist"},
        // Cut short at the NUL, this would name the existing folder.
        {odd.string() + std::string("\0/missing/report.txt", 20), "folder does not exist"},
    };
    for (const auto& c : cases) {
        const auto r = qz::core::openFolder(c.given);
        EXPECT_FALSE(r.ok) << c.given;
        EXPECT_EQ(r.error, c.error) << c.given;
    }
    EXPECT_TRUE(qz::test::neverAppears(xdgLog));
}

TEST_F(FileManagerTest, RevealAsksTheRunningFileManagerToSelectTheItem) {
    qz::test::HelperProcess fileManager({QZ_FAKE_FILE_MANAGER_PATH, "--record", showLog.string()});
    ASSERT_EQ(fileManager.readLine(), "ready");

    expectNull(qz::core::revealItem((odd / "report 1.txt").string()));
    EXPECT_EQ(nextShowItemsLine(), "ShowItems " + oddReportUri(scratch.path()) + "\n");

    // A folder is selected inside its parent like a file.
    expectNull(qz::core::revealItem((odd / "sub folder").string()));
    EXPECT_EQ(nextShowItemsLine(), "ShowItems file://" + scratch.path().string() +
                                       "/Zo%C3%AB%27s%20%22raid%22%20notes%2C%20%C3%85sa/sub%20folder\n");
    EXPECT_TRUE(qz::test::neverAppears(xdgLog));
}

TEST_F(FileManagerTest, RevealStartsAFileManagerTheBusCanActivate) {
    qz::test::writeBytes(bus->servicesFolder() / "org.freedesktop.FileManager1.service",
                         "[D-BUS Service]\nName=org.freedesktop.FileManager1\nExec=" +
                             std::string(QZ_FAKE_FILE_MANAGER_PATH) + " --record " + showLog.string() + "\n");
    // Have the bus read its service folder now rather than when it notices.
    ASSERT_EQ(std::system("dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                          "org.freedesktop.DBus.ReloadConfig > /dev/null"),
              0);
    expectNull(qz::core::revealItem((odd / "report 1.txt").string()));
    EXPECT_EQ(nextShowItemsLine(), "ShowItems " + oddReportUri(scratch.path()) + "\n");
}

TEST_F(FileManagerTest, RevealWithoutAFileManagerOnTheBusOpensTheHoldingFolder) {
    expectNull(qz::core::revealItem((odd / "report 1.txt").string()));
    EXPECT_EQ(xdgOpenArgs(), std::vector<std::string>{odd.string()});
    expectNull(qz::core::revealItem((odd / "sub folder" / "").string()));
    EXPECT_EQ(xdgOpenArgs(), std::vector<std::string>{odd.string()});

    // No session bus at all behaves the same.
    qz::test::EnvOverride noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (scratch / "no-bus").string());
    expectNull(qz::core::revealItem((odd / "report 1.txt").string()));
    EXPECT_EQ(xdgOpenArgs(), std::vector<std::string>{odd.string()});
}

TEST_F(FileManagerTest, RevealRefusesWhatIsNotThere) {
    fs::create_symlink(scratch / "nowhere", scratch / "dangling");
    for (const fs::path& p : {odd / "missing.txt", scratch / "dangling", fs::path()}) {
        EXPECT_EQ(qz::core::revealItem(p.string()).error, "file does not exist") << p;
    }
    EXPECT_EQ(qz::core::revealItem((odd / "report 1.txt").string() + std::string("\0.lnk", 5)).error,
              "file does not exist");
}

TEST_F(FileManagerTest, AMissingFileManagerProgramIsALaunchErrorText) {
    qz::test::EnvOverride onlyEmptyBin("PATH", (scratch / "empty").string());
    EXPECT_EQ(qz::core::openFolder(odd.string()).error, "program not found");
    EXPECT_EQ(qz::core::revealItem((odd / "report 1.txt").string()).error, "program not found");
}
