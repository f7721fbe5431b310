/*
 * Runs the whole uninstall command in a temporary folder and watches its effects from outside.
 * Environment variables lead the code to the sandbox's data and registration, and the hooks in
 * `services_` and `system_` record capture stops and exit requests in `events_` and `exitCodes_`.
 * The uninstaller is a real script, so its start shows up as a file of arguments. The tests cover
 * the successful order of steps, a purge that fails after capture has stopped, and checks that
 * fail before anything has changed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/uninstall/uninstall.h"
#include "support/file_test_support.h"

namespace fs = std::filesystem;

namespace {

// A sandbox install: install/ with the program, uninstall.exe (a script that
// records its arguments) and daemon/quorvane-daemon.exe (the simulated
// daemon), a data folder with files for the purge to remove, and the Linux
// uninstall registration pointing at install/uninstall.exe.
class SandboxInstall : public ::testing::Test {
protected:
    // Also called directly by the test that loops over failed checks, so it must be able to run
    // again on the same object after TearDown.
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable
        // array.
        char pattern[] = "/tmp/qz-uninstall-XXXXXX";
        root_ = ::mkdtemp(pattern);
        install_ = root_ / "install";
        fs::create_directories(install_ / "daemon");
        fs::create_symlink(QZ_DAEMON_SIM_SCRIPT, install_ / "daemon" / "quorvane-daemon.exe");
        // The script writes one argument per line to args.tmp and then renames it. A reader that
        // waits for the final name therefore never sees a half-written list.
        std::ofstream(install_ / "uninstall.exe")
            << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (root_ / "args.tmp").string() << "'\nmv '"
            << (root_ / "args.tmp").string() << "' '" << argsFile().string() << "'\n";
        // A file made by ofstream has no execute permission, and the script could not be started
        // without it.
        fs::permissions(install_ / "uninstall.exe", fs::perms::owner_all);

        dataFolder_ = root_ / "appdata" / "Quorvane";
        fs::create_directories(dataFolder_);
        std::ofstream(dataFolder_ / "config.json") << "{\"paired\":true}";
        std::ofstream(dataFolder_ / "status.json") << "{}";

        setEnv("APPDATA", (root_ / "appdata").string());
        setEnv("XDG_DATA_HOME", (root_ / "data-home").string());
        // Clears any fault settings inherited from the caller's environment, so that a test gets
        // only the faults it sets itself.
        setEnv("QZ_SIM_FAULTS", std::nullopt);
        setEnv("QZ_SIM_FAIL_EXIT", std::nullopt);
        registerValue("\"" + (install_ / "uninstall.exe").string() + "\" /S");

        services_.resourceFolder = [this] { return qz::core::Outcome<fs::path>::success(install_); };
        services_.requestExit = [this](int code) { exitCodes_.push_back(code); };
        // Only the path is supplied; the sandbox holds no file of that name.
        system_.currentExecutable = [this] {
            return qz::platform::Outcome<std::string>::success((install_ / "quorvane-zevovevor").string());
        };
        // Whether config.json still exists at the moment of the call tells if capture was stopped
        // before or after the purge.
        system_.stopCapture = [this] {
            events_.push_back(fs::exists(dataFolder_ / "config.json") ? "stop before purge" : "stop after purge");
        };
    }

    // Restores the environment and deletes the sandbox. remove_all deletes the daemon link itself
    // and leaves the script it points to alone. `events_` and `exitCodes_` are not cleared here.
    void TearDown() override {
        for (const auto& [name, value] : savedEnv_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        fs::remove_all(root_);
    }

    // Remembers a variable's value only on the first change, so a second override, such as
    // QZ_SIM_FAULTS set by SetUp and then by a test, still restores the original. An empty
    // optional unsets the variable.
    void setEnv(const std::string& name, std::optional<std::string> value) {
        if (!savedEnv_.count(name)) {
            const char* old = std::getenv(name.c_str());
            savedEnv_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }

    // Opening the file truncates it, so a later call replaces the earlier registration. The
    // temporary stream closes at the end of the statement, and the text is on disk before run()
    // reads it.
    void registerValue(const std::string& value) {
        fs::create_directories(registrationFile().parent_path());
        std::ofstream(registrationFile()) << nlohmann::json{{"UninstallString", value}}.dump();
    }

    // Where the installer leaves it, under XDG_DATA_HOME.
    fs::path registrationFile() const { return root_ / "data-home" / "quorvane" / "uninstall.json"; }
    fs::path argsFile() const { return root_ / "uninstaller-args.txt"; }

    // The uninstaller's arguments, once it has run (it is not waited for).
    std::vector<std::string> uninstallerArgs() const {
        // Waits at most 1000 times 10 ms, about ten seconds. If the file never appears, the list
        // stays empty and the caller's comparison fails instead of hanging.
        for (int i = 0; i < 1000 && !fs::exists(argsFile()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(argsFile());
        std::vector<std::string> args;
        for (std::string line; std::getline(in, line);) args.push_back(line);
        return args;
    }

    qz::core::CommandResult run() { return qz::core::uninstallZevovevor(services_, system_); }

    fs::path root_, install_, dataFolder_;
    qz::core::HostServices services_;
    qz::core::UninstallSystem system_;
    std::vector<std::string> events_;
    std::vector<int> exitCodes_;
    // An empty optional records that the variable was not set before the test.
    std::map<std::string, std::optional<std::string>> savedEnv_;
};

TEST_F(SandboxInstall, StopsPurgesStartsTheUninstallerAndExits) {
    // Registered with a lower-case switch, while the script must receive `/S`: the argument passed
    // on is not copied from the registration.
    registerValue("\"" + (install_ / "uninstall.exe").string() + "\" /s");
    const auto result = run();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.value.is_null());
    EXPECT_EQ(events_, std::vector<std::string>{"stop before purge"});
    EXPECT_FALSE(fs::exists(dataFolder_ / "config.json"));
    EXPECT_FALSE(fs::exists(dataFolder_ / "status.json"));
    EXPECT_EQ(uninstallerArgs(), std::vector<std::string>{"/S"});
    EXPECT_EQ(exitCodes_, std::vector<int>{0});
}

// The simulated daemon's exit status 3 must reach the error text. Capture is already stopped by
// then, but no uninstaller starts and no exit is requested.
TEST_F(SandboxInstall, AFailedPurgeStartsNoUninstallerAndKeepsTheHost) {
    setEnv("QZ_SIM_FAULTS", "purge=fail");
    setEnv("QZ_SIM_FAIL_EXIT", "3");
    const auto result = run();
    ASSERT_FALSE(result.ok);
    EXPECT_EQ(result.error, "Zevovevor purge failed with status exit code: 3");
    EXPECT_EQ(events_, std::vector<std::string>{"stop before purge"});
    EXPECT_TRUE(qz::test::neverAppears(argsFile()));  // the uninstaller is started only after a purge that succeeded
    EXPECT_TRUE(exitCodes_.empty());
}

TEST_F(SandboxInstall, AFailedCheckLeavesEverythingAsItWas) {
    // This path belongs to the first sandbox, and each case below gets a new one. Only the
    // unquoted case uses it, where the missing quotes are refused whatever the path is.
    const std::string uninstaller = (install_ / "uninstall.exe").string();

    const struct {
        std::string name;
        std::function<void()> arrange;
        std::string error;
    } cases[] = {
        {"no registration", [&] { fs::remove(registrationFile()); },
         "cannot open Zevovevor uninstall registry key: No such file or directory (os error 2)"},
        {"value missing", [&] { std::ofstream(registrationFile()) << "{}"; },
         "cannot read Zevovevor uninstall command: No such file or directory (os error 2)"},
        {"unquoted", [&] { registerValue(uninstaller + " /S"); }, "registered uninstaller is not quoted"},
        {"uninstaller missing", [&] { fs::remove(install_ / "uninstall.exe"); },
         "cannot resolve registered uninstaller: No such file or directory (os error 2)"},
        {"uninstaller is a folder",
         [&] {
             // The file has to go first, since a folder cannot be created under a name that is
             // taken.
             fs::remove(install_ / "uninstall.exe");
             fs::create_directory(install_ / "uninstall.exe");
         },
         "registered uninstaller is not a regular file"},
        {"link leading outside",
         [&] {
             // The registered path itself is inside the install folder and has the right name, so
             // only following the link reveals that the target lies elsewhere.
             const fs::path outside = root_ / "elsewhere";
             fs::create_directories(outside);
             std::ofstream(outside / "uninstall.exe") << "#!/bin/sh\n";
             fs::remove(install_ / "uninstall.exe");
             fs::create_symlink(outside / "uninstall.exe", install_ / "uninstall.exe");
         },
         "resolved uninstaller is outside the current install directory"},
        {"executable not found",
         [&] {
             // This replaces the hook on the shared fixture object; SetUp puts the normal one back
             // before another case runs.
             system_.currentExecutable = [] {
                 return qz::platform::Outcome<std::string>::failure("No such file or directory (os error 2)");
             };
         },
         "cannot resolve current executable: No such file or directory (os error 2)"},
    };
    // Each case starts from a fresh sandbox.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp once, so the loop tears down first. The sandbox
        // of the last case is left for the framework's own TearDown.
        TearDown();
        SetUp();
        c.arrange();
        const auto result = run();
        ASSERT_FALSE(result.ok);
        EXPECT_EQ(result.error, c.error);
        EXPECT_TRUE(events_.empty());                          // capture never stopped
        EXPECT_TRUE(fs::exists(dataFolder_ / "config.json"));  // nothing purged
        EXPECT_TRUE(qz::test::neverAppears(argsFile()));
        EXPECT_TRUE(exitCodes_.empty());
    }
}

TEST(UninstallExitText, DecimalOrHexadecimalWithTheHighBit) {
    EXPECT_EQ(qz::core::describeExit({true, 3}), "exit code: 3");
    // 3221225477 is 0xC0000005. It is above 2147483647, so its high bit is set and it is written
    // in hexadecimal, unlike 3.
    EXPECT_EQ(qz::core::describeExit({true, 3221225477}), "exit code: 0xc0000005");
    EXPECT_EQ(qz::core::describeExit({false, 9}), "signal: 9 (SIGKILL)");
}

}  // namespace
