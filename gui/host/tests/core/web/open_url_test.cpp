/*
 * Checks that web addresses reach the system's opener unchanged and that other addresses are
 * refused before any opener runs. Some tests go through a real child process, found by way of a
 * changed PATH, and the others pass in an opener of their own to record calls or fail on demand.
 * PATH belongs to the whole process, so each test that changes it puts it back. The last test
 * takes the same refusal through the command dispatcher.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/web/open_url.h"

namespace fs = std::filesystem;

namespace {

// Puts a recording `xdg-open` first on PATH: it writes each argument it gets
// on its own line to args.txt. Restores PATH afterwards.
class FakeXdgOpen : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        dir_ = fs::temp_directory_path() / ("qz-open-url-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        const fs::path script = dir_ / "xdg-open";
        // The arguments go to args.tmp, which is then renamed, so args.txt appears only once it is
        // complete and the reader cannot catch half a list. The temporary stream closes at the end
        // of this statement, before the script is run.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                     (dir_ / "args.tmp").string() + "\"\nmv \"" + (dir_ / "args.tmp").string() +
                                     "\" \"" + (dir_ / "args.txt").string() + "\"\n";
        fs::permissions(script, fs::perms::owner_all);
        savedPath_ = std::getenv("PATH");
        // The old PATH stays behind the fake's folder because the script itself needs to find mv.
        setenv("PATH", (dir_.string() + ":" + savedPath_).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        fs::remove_all(dir_);
    }

    // The arguments the fake received; waits for it to have run.
    std::vector<std::string> recordedArgs() {
        const fs::path file = dir_ / "args.txt";
        // Waits up to 10 s, 1000 rounds of 10 ms. If the file never appears, the stream fails to
        // open and the result is empty.
        for (int i = 0; i < 1000 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(file);
        std::vector<std::string> args;
        for (std::string line; std::getline(in, line);) args.push_back(line);
        return args;
    }

    fs::path dir_;
    std::string savedPath_;
};

TEST_F(FakeXdgOpen, HandsAWebAddressAsGivenToXdgOpen) {
    // The capital letters, the & and the quoted $(id) would come out different if the address were
    // normalised or passed through a shell.
    const std::string url = "HTTPS://Guild.Example/raidbot/?a=1&b='$(id)'#x";
    const auto result = qz::core::openUrl(url);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.value.is_null());
    EXPECT_EQ(recordedArgs(), std::vector<std::string>{url});
}

TEST(OpenUrl, RefusedAddressesReachNoOpener) {
    struct Case {
        std::string url;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"", "open_url: unparseable URL"},
        {"no url at all", "open_url: unparseable URL"},
        {"mailto:officer@guild.example", "open_url: rejected non-http(s) URL"},
        {"file:///etc/passwd", "open_url: rejected non-http(s) URL"},
        {"quorvane://settings", "open_url: rejected non-http(s) URL"},
    };
    std::vector<std::string> opened;
    // Answers success, so a refused address that got this far would show both in the result and in
    // `opened`.
    const qz::core::BrowserOpener record = [&](const std::string& url) {
        opened.push_back(url);
        return qz::core::Outcome<qz::core::Done>::success({});
    };
    for (const auto& c : cases) {
        const auto result = qz::core::openUrl(c.url, record);
        EXPECT_FALSE(result.ok) << c.url;
        EXPECT_EQ(result.error, c.error) << c.url;
    }
    EXPECT_TRUE(opened.empty());
}

TEST(OpenUrl, OpenerFailureIsTheCallsFailure) {
    const auto result = qz::core::openUrl("https://example.com/", [](const std::string&) {
        return qz::core::Outcome<qz::core::Done>::failure("failed to open URL: Permission denied (os error 13)");
    });
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "failed to open URL: Permission denied (os error 13)");
}

TEST(OpenUrl, MissingOpenerIsReportedAsTheFailure) {
    const std::string saved = std::getenv("PATH");
    const fs::path empty = fs::temp_directory_path() / ("qz-empty-path-" + std::to_string(::getpid()));
    fs::create_directories(empty);
    setenv("PATH", empty.c_str(), 1);
    const auto result = qz::core::openUrl("https://example.com/");
    // Restored before the expectations, so a failing one cannot leave later tests with an empty
    // PATH.
    setenv("PATH", saved.c_str(), 1);
    fs::remove_all(empty);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "failed to open URL: program not found");
}

}  // namespace

#include "core/commands/command_handlers.h"

namespace {

TEST(OpenUrl, IsACoreCommand) {
    qz::core::Dispatcher dispatcher;
    qz::core::registerCoreCommands(dispatcher, {});
    // Starts as a success, so a callback that never ran would fail the test.
    qz::core::CommandResult answer = qz::core::CommandResult::success();
    ASSERT_TRUE(dispatcher.dispatch("open_url", {{"url", "javascript:alert(1)"}},
                                    [&](qz::core::CommandResult r) { answer = std::move(r); }));
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.error, "open_url: rejected non-http(s) URL");
}

}  // namespace
