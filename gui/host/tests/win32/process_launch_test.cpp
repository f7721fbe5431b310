// Starting programs on Windows: every argument reaches the child exactly as
// given, whatever it holds, through the child's own command-line parsing;
// no console window appears; launch failures read as the page expects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/daemon/run_daemon.h"
#include "platform/process.h"
#include "support/windows_test_support.h"

namespace {

using qz::platform::LaunchRequest;
using qz::platform::Stdio;
using namespace qz::wintest;

// Runs the stand-in with `args` and answers its standard output.
std::string runStandin(const fs::path& program, const std::vector<std::string>& args) {
    LaunchRequest request;
    request.program = program;
    request.args = args;
    request.out = Stdio::pipe();
    request.err = Stdio::pipe();
    auto child = qz::platform::launch(request);
    EXPECT_TRUE(child.ok()) << child.error();
    if (!child.ok()) return {};
    const auto run = qz::core::finishRun(child.value());
    EXPECT_TRUE(run.status.success()) << run.output.err;
    return run.output.out;
}

TEST(ProcessLaunch, AwkwardArgumentsRoundTripThroughTheChildsOwnParsing) {
    const std::vector<std::string> awkward = {
        "plain",
        "",  // an empty argument stays one argument
        "two words",
        "tab\there",
        "line\nfeed",
        "C:\\Program Files\\Quorvane\\",  // trailing backslash inside quotes
        "C:\\trailing two\\\\",           // two trailing backslashes
        "ends\\",                         // trailing backslash, no blank
        "say \"hi\"",                     // embedded quotes and blanks
        "\"",                             // a lone quote
        "\\\"",                           // backslash then quote
        "\\\\\"x\\\\",                    // backslashes before a quote and at the end
        "a\\\\b c",                       // backslashes not before a quote stay as they are
        "\\\\server\\share\\dir with blank\\",
        "%APPDATA% ^& | < > !x!",  // no shell: nothing is expanded or interpreted
        "Åsa 日本 😀",              // outside ASCII and outside the BMP
        "--profile=classic_era",
    };
    const std::string out = runStandin(standinProgram(), [&] {
        std::vector<std::string> args{"argv"};
        args.insert(args.end(), awkward.begin(), awkward.end());
        return args;
    }());
    const auto got = nlohmann::json::parse(out);
    std::vector<std::string> expected{"argv"};
    expected.insert(expected.end(), awkward.begin(), awkward.end());
    // The C runtime's parser (what wmain receives) and the shell's parser
    // agree on every argument.
    EXPECT_EQ(got.at("crt").get<std::vector<std::string>>(), expected);
    EXPECT_EQ(got.at("shell").get<std::vector<std::string>>(), expected);
}

TEST(ProcessLaunch, ProgramInAFolderWithBlanksAndNonAsciiNamesStarts) {
    ScratchFolder scratch;
    const fs::path program = scratch / u8("Programme Zevovevor ü 日本") / "daemon" / u8("quorvane-daemon.exe");
    fs::create_directories(program.parent_path());
    fs::copy_file(standinProgram(), program);
    const auto got = nlohmann::json::parse(runStandin(program, {"argv", "x y"}));
    EXPECT_EQ(got.at("crt"), nlohmann::json({"argv", "x y"}));
}

TEST(ProcessLaunch, NoConsoleWindowForTheChild) { EXPECT_EQ(runStandin(standinProgram(), {"console"}), "no window"); }

TEST(ProcessLaunch, FailuresReadAsThePageExpects) {
    ScratchFolder scratch;
    LaunchRequest missing;
    missing.program = scratch / "daemon" / "quorvane-daemon.exe";
    const auto notFound = qz::platform::launch(missing);
    ASSERT_FALSE(notFound.ok());
    EXPECT_EQ(notFound.error(), "program not found");

    LaunchRequest withNul;
    withNul.program = standinProgram();
    withNul.args = {"argv", std::string("cut\0short", 9)};
    const auto nul = qz::platform::launch(withNul);
    ASSERT_FALSE(nul.ok());
    EXPECT_EQ(nul.error(), qz::platform::kNulByteInArgument);

    // A file that is not a program: the system's own text and code.
    const fs::path notAProgram = scratch / "quorvane-daemon.exe";
    writeBytes(notAProgram, "just text");
    LaunchRequest bad;
    bad.program = notAProgram;
    const auto refused = qz::platform::launch(bad);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("(os error "), std::string::npos) << refused.error();
}

}  // namespace
