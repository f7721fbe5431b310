// The NSIS installer, installed, updated and uninstalled for real (under
// Wine here): the per-user install folder, the HKCU uninstall entry in the
// form the verified uninstall accepts, the program's own verified uninstall
// ending in the installer's uninstaller, an update over a running copy that
// starts the program again, waiting for the program that started it to leave
// by itself when it names it with /WAITPID, an update downloaded from an
// HTTPS server, verified and installed by the updater, and an uninstall that
// leaves none of the program's web engine folders.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/uninstall/uninstall_checks.h"
#include "core/updater/updater.h"
#include "platform/process.h"
#include "platform/uninstall_registration.h"
#include "support/local_https_server.h"
#include "support/minisign_fixture.h"
#include "support/windows_test_support.h"

namespace {

using namespace qz::wintest;

constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvane Zevovevor";

fs::path installer() {
    std::string path = QZ_INSTALLER_PATH;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return u8(path);
}

fs::path installFolder() {
    wchar_t local[MAX_PATH] = {};
    GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH);
    return fs::path(local) / "Programs" / "Quorvane Zevovevor";
}

// A folder the session names in an environment variable (APPDATA, LOCALAPPDATA).
fs::path folderOf(const wchar_t* variable) {
    wchar_t folder[MAX_PATH] = {};
    GetEnvironmentVariableW(variable, folder, MAX_PATH);
    return fs::path(folder);
}

// Runs a program to its end; answers its exit code (-1 when it did not start).
std::int64_t run(const fs::path& program, std::vector<std::string> args) {
    qz::platform::LaunchRequest request;
    request.program = program;
    request.args = std::move(args);
    auto child = qz::platform::launch(request);
    EXPECT_TRUE(child.ok()) << text(program) << ": " << child.error();
    if (!child.ok()) return -1;
    return child.value().wait().code;
}

std::uint64_t startDetached(const fs::path& program, std::vector<std::string> args) {
    qz::platform::LaunchRequest request;
    request.program = program;
    request.args = std::move(args);
    auto child = qz::platform::launch(request);
    EXPECT_TRUE(child.ok()) << child.error();
    if (!child.ok()) return 0;
    const auto pid = child.value().id();
    child.value().release();
    return pid;
}

// A value of the uninstall entry: its type and its text (or number).
struct RegValue {
    DWORD type = REG_NONE;
    std::string text;
    DWORD number = 0;
};

std::optional<RegValue> entryValue(HKEY root, const wchar_t* name) {
    BYTE data[8192] = {};
    DWORD size = sizeof data;
    DWORD type = 0;
    if (RegGetValueW(root, kKey, name, RRF_RT_ANY | RRF_NOEXPAND, &type, data, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    RegValue v;
    v.type = type;
    if (type == REG_DWORD) v.number = *reinterpret_cast<DWORD*>(data);
    else v.text = text(fs::path(reinterpret_cast<wchar_t*>(data)));
    return v;
}

bool entryExists(HKEY root) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The log the installer appends to when it had to end the program by force.
fs::path updateLog() { return fs::temp_directory_path() / "quorvane-zevovevor-update.log"; }

class InstallerWin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(installer())) << text(installer());
        RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
        ASSERT_TRUE(removeInstallFolder()) << text(installFolder());
        fs::remove(updateLog());
    }
    void TearDown() override {
        for (auto pid : started_) killProcess(pid);
        RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
        EXPECT_TRUE(removeInstallFolder()) << text(installFolder());
    }
    // A program the installer started from the folder may still be on its
    // way out (its file is in use until it has gone): try for a while.
    static bool removeInstallFolder() {
        return eventually([] {
            std::error_code ec;
            fs::remove_all(installFolder(), ec);
            return !fs::exists(installFolder());
        });
    }
    // Installs the current version with a copy of the program running from
    // the install folder with `args`; answers the running copy.
    qz::platform::ChildProcess installAndStart(std::vector<std::string> args) {
        EXPECT_EQ(run(installer(), {"/S"}), 0);
        qz::platform::LaunchRequest request;
        request.program = installFolder() / "quorvane-zevovevor.exe";
        request.args = std::move(args);
        auto child = qz::platform::launch(request);
        EXPECT_TRUE(child.ok()) << child.error();
        started_.push_back(child.value().id());
        return std::move(child.value());
    }
    bool uninstalled() const {
        return !entryExists(HKEY_CURRENT_USER) && !fs::exists(installFolder() / "quorvane-zevovevor.exe") &&
               !fs::exists(installFolder() / "uninstall.exe") && !fs::exists(installFolder() / "daemon");
    }

    ScratchFolder scratch_{"qz-installer"};
    std::vector<std::uint64_t> started_;
};

TEST_F(InstallerWin, SilentInstallRegistersWhatTheVerifiedUninstallAcceptsAndThatUninstallRemovesIt) {
    ASSERT_EQ(run(installer(), {"/S"}), 0);
    const fs::path dir = installFolder();
    const fs::path program = dir / "quorvane-zevovevor.exe";
    for (const fs::path& f : {program, dir / "uninstall.exe", dir / "daemon" / "quorvane-daemon.exe"}) {
        EXPECT_TRUE(fs::is_regular_file(f)) << text(f);
    }

    // The entry, under HKEY_CURRENT_USER only.
    const std::string uninstaller = text(dir / "uninstall.exe");
    const auto value = [](const wchar_t* name) { return entryValue(HKEY_CURRENT_USER, name).value_or(RegValue{}); };
    EXPECT_EQ(value(L"UninstallString").type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(value(L"UninstallString").text, "\"" + uninstaller + "\"");
    EXPECT_EQ(value(L"QuietUninstallString").text, "\"" + uninstaller + "\" /S");
    EXPECT_EQ(value(L"DisplayName").text, "Quorvane Zevovevor");
    EXPECT_EQ(value(L"DisplayVersion").text, QZ_PROJECT_VERSION);
    EXPECT_EQ(value(L"InstallLocation").text, text(dir));
    EXPECT_EQ(value(L"NoModify").number, 1u);
    EXPECT_FALSE(entryExists(HKEY_LOCAL_MACHINE));

    // What the program reads from it passes the checks on the text.
    const auto registered = qz::platform::readUninstallRegistration();
    ASSERT_TRUE(registered.ok()) << registered.error().text;
    const auto checked = qz::core::checkRegisteredUninstaller(text(program), registered.value(),
                                                              qz::core::nativePathRules());
    ASSERT_TRUE(checked.ok()) << checked.error();
    EXPECT_EQ(checked.value(), uninstaller);

    // The installed program's own verified uninstall: every check against the
    // real entry, the purge by the installed daemon, the real uninstaller.
    const fs::path appdata = scratch_ / "appdata";
    {
        EnvOverride installed(L"QZ_INSTALLED_COPY", L"1");
        EnvOverride data(L"APPDATA", appdata.wstring());
        EXPECT_EQ(run(program, {"--gtest_filter=InstalledCopy.*", "--gtest_brief=1"}), 0);
    }
    EXPECT_EQ(readBytes(appdata / "Quorvane" / "purged.txt"), "purged\n");
    EXPECT_TRUE(eventually([&] { return uninstalled(); }, std::chrono::seconds(60)));
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(InstallerWin, UpdateInstallsOverARunningCopyAndStartsItAgain) {
    ASSERT_EQ(run(installer(), {"/S"}), 0);
    const fs::path dir = installFolder();
    const fs::path program = dir / "quorvane-zevovevor.exe";
    // An older copy, running, with capture running, and a file of the member's.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"DisplayVersion", REG_SZ, L"0.0.1", 12), ERROR_SUCCESS);
    writeBytes(dir / "member-notes.txt", "mine");
    const auto running = startDetached(program, {"--qz-hold"});
    const auto capture = startDetached(dir / "daemon" / "quorvane-daemon.exe", {"supervise"});
    started_ = {running, capture};
    ASSERT_TRUE(eventually([&] { return processAlive(running) && processAlive(capture); }));

    const fs::path record = scratch_ / "started.txt";
    {
        EnvOverride recordEnv(L"QZ_LAUNCH_RECORD", record.wstring());
        ASSERT_EQ(run(installer(), {"/UPDATE"}), 0);
    }
    EXPECT_FALSE(processAlive(running));
    EXPECT_FALSE(processAlive(capture));
    EXPECT_EQ(entryValue(HKEY_CURRENT_USER, L"DisplayVersion").value_or(RegValue{}).text, QZ_PROJECT_VERSION);
    // Started again from the install folder, without arguments.
    EXPECT_TRUE(eventually([&] { return readBytes(record) == "started " + text(program) + "\n"; }))
        << readBytes(record);

    // Silent uninstall: what was installed goes, the member's file stays.
    EXPECT_EQ(run(dir / "uninstall.exe", {"/S"}), 0);
    EXPECT_TRUE(eventually([&] { return uninstalled(); }, std::chrono::seconds(60)));
    EXPECT_EQ(readBytes(dir / "member-notes.txt"), "mine");
}

TEST_F(InstallerWin, UpdateWaitsForTheProgramThatStartedItToLeaveByItself) {
    // The updater starts the installer and leaves a moment later through its
    // own full quit: the installer must let it finish (exit code 0), not end
    // it, and start the new version only after it has gone.
    const fs::path record = scratch_ / "started.txt";
    EnvOverride recordEnv(L"QZ_LAUNCH_RECORD", record.wstring());
    auto leaving = installAndStart({"--qz-leave-after-ms", "3000"});
    const fs::path daemon = installFolder() / "daemon" / "quorvane-daemon.exe";
    const auto capture = startDetached(daemon, {"supervise"});
    started_.push_back(capture);
    ASSERT_TRUE(eventually([&] { return processAlive(leaving.id()) && processAlive(capture); }));

    ASSERT_EQ(run(installer(), {"/S", "/UPDATE", "/WAITPID=" + std::to_string(leaving.id())}), 0);
    const auto status = leaving.wait();
    EXPECT_TRUE(status.success()) << "exit code " << status.code;
    EXPECT_FALSE(processAlive(capture));  // daemons are still ended by image name
    const std::string program = text(installFolder() / "quorvane-zevovevor.exe");
    EXPECT_TRUE(eventually([&] { return readBytes(record) == "ended\nstarted " + program + "\n"; }))
        << readBytes(record);
    EXPECT_FALSE(fs::exists(updateLog())) << readBytes(updateLog());
}

TEST_F(InstallerWin, TheUpdaterDownloadsVerifiesAndInstallsTheReleaseWhileTheProgramLeaves) {
    const auto server = qz::test::LocalServer::fromEnvironment();
    if (!server) GTEST_SKIP() << "the local HTTPS server runs only under scripts/test-windows.sh";
    if (!qz::test::ThrowawayKey::available()) GTEST_SKIP() << "minisign is not installed";
    const auto* authority = qz::test::TrustedAuthority::forProgram();
    ASSERT_TRUE(authority && authority->added()) << "the test authority could not be added to the trusted roots";
    if (const auto reason = qz::test::untrustedReason(*server)) FAIL() << *reason;

    // The real installer as the release, a copy with one byte changed, and
    // the release signed by a key that is not the compiled-in one.
    const qz::test::ThrowawayKey publisher;
    const qz::test::ThrowawayKey stranger;
    const std::string release = readBytes(installer());
    std::string tampered = release;
    tampered[tampered.size() / 2] ^= 0x20;
    writeBytes(server->site / "e2e-setup.exe", release);
    writeBytes(server->site / "e2e-tampered.exe", tampered);
    const std::string version = "99.0.0";
    const std::string genuine = publisher.signRelease(server->site / "e2e-setup.exe", version, "windows-x86_64");
    const std::string foreign = stranger.signRelease(server->site / "e2e-setup.exe", version, "windows-x86_64");
    const auto offer = [&](const std::string& file, const std::string& signature) {
        const nlohmann::json manifest{{"version", version},
                                      {"platforms",
                                       {{"windows-x86_64",
                                         {{"url", server->url("/files/" + file)}, {"signature", signature}}}}}};
        writeBytes(server->site / "e2e-latest.json", manifest.dump());
    };

    // The installed older copy leaves by itself a few seconds after the
    // installer has started (as the program's full quit does).
    const fs::path record = scratch_ / "started.txt";
    EnvOverride recordEnv(L"QZ_LAUNCH_RECORD", record.wstring());
    std::optional<qz::platform::ChildProcess> leaving;
    std::vector<fs::path> launched;
    int leaves = 0;
    qz::core::updater::UpdaterSettings settings;
    settings.endpoint = server->url("/files/e2e-latest.json");
    settings.publicKey = publisher.compiledInPublicKey();
    settings.currentVersion = "0.0.1";
    qz::core::updater::UpdaterSystem system;
    system.launchInstaller = [&](const fs::path& file) {
        launched.push_back(file);
        // What platform::launchUpdateInstaller passes, for the leaving copy
        // instead of this test program.
        started_.push_back(startDetached(file, {"/S", "/UPDATE", "/WAITPID=" + std::to_string(leaving->id())}));
        return qz::platform::done();
    };
    system.leave = [&] { ++leaves; };
    qz::core::updater::Updater updater(settings, system);

    const struct {
        const char* what;
        std::string file;
        std::string signature;
        std::string error;
    } refused[] = {
        {"tampered installer", "e2e-tampered.exe", genuine, "update signature does not match the downloaded file"},
        {"signed by another key", "e2e-setup.exe", foreign, "update signature was made with another key"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        offer(r.file, r.signature);
        const auto checked = updater.check();
        ASSERT_TRUE(checked.ok() && checked.value()) << (checked.ok() ? "no offer" : checked.error());
        const auto got = updater.downloadAndInstall(version, {});
        ASSERT_FALSE(got.ok());
        // The start: the key ids that follow are the throw-away keys'.
        EXPECT_EQ(got.error().rfind(r.error, 0), 0u) << got.error();
    }
    EXPECT_TRUE(launched.empty());
    EXPECT_EQ(leaves, 0);

    // The genuine release, over an install that lacks a file the release has.
    offer("e2e-setup.exe", genuine);
    leaving.emplace(installAndStart({"--qz-leave-after-ms", "8000"}));
    const fs::path daemon = installFolder() / "daemon" / "quorvane-daemon.exe";
    ASSERT_TRUE(fs::remove(daemon));
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"DisplayVersion", REG_SZ, L"0.0.1", 12), ERROR_SUCCESS);
    const auto checked = updater.check();
    ASSERT_TRUE(checked.ok() && checked.value()) << (checked.ok() ? "no offer" : checked.error());
    std::uint64_t progress = 0;
    const auto got = updater.downloadAndInstall(version, [&](const qz::core::updater::DownloadEvent& e) {
        progress += e.chunkLength;
    });
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_EQ(progress, release.size());
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(leaves, 1);

    const auto status = leaving->wait();
    EXPECT_TRUE(status.success()) << "exit code " << status.code;
    const std::string program = text(installFolder() / "quorvane-zevovevor.exe");
    EXPECT_TRUE(
        eventually([&] { return readBytes(record) == "ended\nstarted " + program + "\n"; }, std::chrono::seconds(60)))
        << readBytes(record);
    EXPECT_TRUE(fs::is_regular_file(daemon));
    EXPECT_EQ(entryValue(HKEY_CURRENT_USER, L"DisplayVersion").value_or(RegValue{}).text, QZ_PROJECT_VERSION);
    EXPECT_FALSE(fs::exists(updateLog())) << readBytes(updateLog());
}

// The product waits a minute (the installer's default); the test sets the
// wait to 3 s through /WAITSECONDS.
TEST_F(InstallerWin, UpdateEndsTheProgramByForceOnlyAfterTheWaitAndLogsIt) {
    const fs::path record = scratch_ / "started.txt";
    EnvOverride recordEnv(L"QZ_LAUNCH_RECORD", record.wstring());
    auto stuck = installAndStart({"--qz-hold"});
    ASSERT_TRUE(eventually([&] { return processAlive(stuck.id()); }));
    const auto before = std::chrono::steady_clock::now();
    ASSERT_EQ(run(installer(), {"/S", "/UPDATE", "/WAITPID=" + std::to_string(stuck.id()), "/WAITSECONDS=3"}), 0);
    // Not a speed check: the installer must not give up on the program early.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(2900));
    EXPECT_FALSE(stuck.wait().success());
    EXPECT_NE(readBytes(updateLog())
                  .find("the running program (process " + std::to_string(stuck.id()) +
                        ") did not end within 3 s and was ended by force\r\n"),
              std::string::npos)
        << readBytes(updateLog());
    const std::string program = text(installFolder() / "quorvane-zevovevor.exe");
    EXPECT_TRUE(eventually([&] { return readBytes(record) == "started " + program + "\n"; })) << readBytes(record);
}

TEST_F(InstallerWin, UpdateNeitherWaitsForNorEndsAProcessOfAnotherProgram) {
    // The program's process id may already belong to another program when
    // the installer looks: that one is left alone, and the update goes on.
    const fs::path record = scratch_ / "started.txt";
    EnvOverride recordEnv(L"QZ_LAUNCH_RECORD", record.wstring());
    const fs::path other = scratch_ / "another-program.exe";
    fs::copy_file(standinProgram(), other);
    const auto bystander = startDetached(other, {"hold"});
    started_.push_back(bystander);
    ASSERT_TRUE(eventually([&] { return processAlive(bystander); }));
    ASSERT_EQ(run(installer(), {"/S"}), 0);
    ASSERT_EQ(run(installer(), {"/S", "/UPDATE", "/WAITPID=" + std::to_string(bystander)}), 0);
    EXPECT_TRUE(processAlive(bystander));
    EXPECT_FALSE(fs::exists(updateLog())) << readBytes(updateLog());
    const std::string program = text(installFolder() / "quorvane-zevovevor.exe");
    EXPECT_TRUE(eventually([&] { return readBytes(record) == "started " + program + "\n"; })) << readBytes(record);
}

// A command line the installer refuses (error level 2) before it installs anything.
struct RefusedCommandLine {
    const char* name;
    std::vector<std::string> args;
    friend void PrintTo(const RefusedCommandLine& c, std::ostream* os) { *os << c.name; }
};

class InstallerWinRefusal : public InstallerWin, public ::testing::WithParamInterface<RefusedCommandLine> {};

TEST_P(InstallerWinRefusal, IsRefusedAndNothingIsInstalled) {
    EXPECT_EQ(run(installer(), GetParam().args), 2);
    EXPECT_FALSE(fs::exists(installFolder()));
    EXPECT_FALSE(entryExists(HKEY_CURRENT_USER));
}

INSTANTIATE_TEST_SUITE_P(
    InstallerWin, InstallerWinRefusal,
    ::testing::Values(
        RefusedCommandLine{"WaitPidWithLetters", {"/S", "/UPDATE", "/WAITPID=12abc"}},
        RefusedCommandLine{"WaitPidEmpty", {"/S", "/UPDATE", "/WAITPID="}},
        RefusedCommandLine{"WaitPidNegative", {"/S", "/UPDATE", "/WAITPID=-4"}},
        RefusedCommandLine{"WaitPidInHex", {"/S", "/UPDATE", "/WAITPID=0x10"}},
        RefusedCommandLine{"WaitPidWithoutUpdate", {"/S", "/WAITPID=1234"}},  // only an update waits for a program
        RefusedCommandLine{"WaitSecondsZero", {"/S", "/UPDATE", "/WAITPID=1234", "/WAITSECONDS=0"}},
        RefusedCommandLine{"WaitSecondsWithLetters", {"/S", "/UPDATE", "/WAITPID=1234", "/WAITSECONDS=3s"}},
        RefusedCommandLine{"WaitSecondsOverAnHour", {"/S", "/UPDATE", "/WAITPID=1234", "/WAITSECONDS=3601"}},
        RefusedCommandLine{"WaitSecondsWithoutWaitPid", {"/S", "/UPDATE", "/WAITSECONDS=3"}}),
    [](const ::testing::TestParamInfo<RefusedCommandLine>& info) { return std::string(info.param.name); });

TEST_F(InstallerWin, UninstallRemovesTheProgramsWebEngineFoldersAndKeepsTheMembersFiles) {
    ASSERT_EQ(run(installer(), {"/S"}), 0);
    // What the program's web engine leaves in the folders the toolkit names
    // after it: the profile, whose local storage holds the pending-update
    // record, under the roaming application data; the cache under the local one.
    const fs::path profile = folderOf(L"APPDATA") / "Quorvane Zevovevor";
    const fs::path local = folderOf(L"LOCALAPPDATA") / "Quorvane Zevovevor";
    writeBytes(profile / "QtWebEngine" / "main" / "Local Storage" / "leveldb" / "000003.log",
               "quorvane:pending-update-version:v1");
    writeBytes(local / "cache" / "QtWebEngine" / "main" / "Cache" / "data_0", "cached");
    // A file of the member's beside the cache, and the daemon's data folder.
    writeBytes(local / "kept-by-the-member.txt", "mine");
    const fs::path daemonFile = folderOf(L"APPDATA") / "Quorvane" / "qz-installer-test.json";
    writeBytes(daemonFile, "{}");

    EXPECT_EQ(run(installFolder() / "uninstall.exe", {"/S"}), 0);
    EXPECT_TRUE(eventually([&] { return uninstalled() && !fs::exists(profile); }, std::chrono::seconds(60)));
    EXPECT_FALSE(fs::exists(local / "cache"));
    EXPECT_EQ(readBytes(local / "kept-by-the-member.txt"), "mine");
    EXPECT_EQ(readBytes(daemonFile), "{}");

    std::error_code ec;
    fs::remove_all(local, ec);
    fs::remove(daemonFile, ec);
}

}  // namespace
