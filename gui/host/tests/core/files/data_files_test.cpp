/*
 * Drives the commands that read the config, status and log texts and write the config, using real
 * files below a scratch APPDATA. A test plants bytes or odd file kinds on disk, calls a command,
 * and compares its text or its exact error string; after writes it also looks at what is left in
 * the folder. Reads and writes find the folder through the environment variable, so changing that
 * variable redirects or breaks later calls. Tests near the end go through the dispatcher and cut a
 * status text at each byte.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "core/commands/command_handlers.h"
#include "core/files/data_files.h"
#include "core/files/log_files.h"
#include "core/files/text_files.h"
#include "core/setup/setup_evidence.h"
#include "core/text.h"
#include "platform/file_io.h"
#include "support/file_test_support.h"

using qz::core::CommandResult;
using qz::core::Json;
namespace fs = std::filesystem;

namespace {

// APPDATA points into a scratch folder (with a blank and a non-ASCII letter
// in its name); the data folder does not exist until a test makes it.
class DataFolderTest : public ::testing::Test {
protected:
    qz::test::ScratchFolder scratch;
    // Members are initialised in declaration order: appData needs scratch, data needs appData, and
    // env needs appData, so this order must stay.
    fs::path appData = scratch / "App Data Åsa";
    fs::path data = appData / "Quorvane";
    qz::test::EnvOverride env{"APPDATA", appData.string()};

    // Creates the missing parents too, so appData comes into being along with data. A test that
    // skips this call starts with neither.
    void makeData() { fs::create_directories(data); }
};

// A failed ASSERT_TRUE returns from this helper only, which keeps the value of a failed result
// from being compared; the calling test carries on.
void expectText(const CommandResult& r, const std::string& text) {
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, Json(text));
}

void expectError(const CommandResult& r, const std::string& error) {
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, error);
}

const std::vector<std::string> kLogs = {"supervise.log", "start_capture.log", "daemon.log"};

}  // namespace

TEST_F(DataFolderTest, MissingFolderReadsEmptyAndTheFirstWriteCreatesIt) {
    expectText(qz::core::readConfig(), "");
    expectText(qz::core::readStatus(), "");
    for (const auto& log : kLogs) expectText(qz::core::readLog(log), "");
    EXPECT_FALSE(fs::exists(appData));  // reading never creates anything

    const auto written = qz::core::writeConfig("{\"paired\":true}");
    ASSERT_TRUE(written.ok) << written.error;
    // A successful write answers null, which differs from the text value a read answers.
    EXPECT_TRUE(written.value.is_null());
    // Neither appData nor its subfolder existed, so the write had to make both levels before it
    // could place the file.
    EXPECT_EQ(qz::test::readBytes(data / "config.json"), "{\"paired\":true}");
    EXPECT_FALSE(fs::exists(data / "config.json.tmp"));
}

TEST_F(DataFolderTest, TextsGoThroughByteForByte) {
    makeData();
    const std::vector<std::string> texts = {
        "\xEF\xBB\xBF{\r\n  \"savedVariablesPath\": \"C:\\\\WoW\\\\Åsa\"\r\n}  \n\n",  // BOM, CRLF, trailing blanks
        "",                                                                            // empty is written, not refused
        "not json at all {",                                                           // never checked
    };
    // The longest text comes first, so a write that failed to cut the old file would leave its
    // tail behind a shorter one.
    for (const auto& text : texts) {
        ASSERT_TRUE(qz::core::writeConfig(text).ok);
        EXPECT_EQ(qz::test::readBytes(data / "config.json"), text);
        expectText(qz::core::readConfig(), text);
    }
    qz::test::writeBytes(data / "status.json", "{\"daemonVersion\":\"1.2\"}\r\n");
    expectText(qz::core::readStatus(), "{\"daemonVersion\":\"1.2\"}\r\n");
    for (const auto& log : kLogs) {
        // Each log holds its own name, so reading the wrong one of the three would fail the
        // comparison.
        qz::test::writeBytes(data / log, log + " line\n\tÅ\n");
        expectText(qz::core::readLog(log), log + " line\n\tÅ\n");
    }
}

TEST_F(DataFolderTest, AStaleTemporaryFileIsOverwrittenAndGone) {
    makeData();
    // If the leftover were opened without being emptied, the two new bytes would be followed by
    // 99998 of the old ones.
    qz::test::writeBytes(data / "config.json.tmp", std::string(100000, 'x'));
    ASSERT_TRUE(qz::core::writeConfig("{}").ok);
    EXPECT_EQ(qz::test::readBytes(data / "config.json"), "{}");
    EXPECT_FALSE(fs::exists(data / "config.json.tmp"));
}

TEST_F(DataFolderTest, WithoutAppDataEveryDataFileCommandNamesTheVariable) {
    makeData();
    qz::test::writeBytes(data / "config.json", "old");
    // Hides the fixture's value. The folder and its config exist, so the errors below come from
    // the variable and not from an absent file.
    qz::test::EnvOverride unset("APPDATA", std::nullopt);
    const std::string text = "APPDATA: environment variable not found";
    expectError(qz::core::readStatus(), text);
    expectError(qz::core::readConfig(), text);
    expectError(qz::core::writeConfig("new"), text);
    for (const auto& log : kLogs) expectError(qz::core::readLog(log), text);
    // The folder could not be resolved, so the refused write must not have reached the old text.
    EXPECT_EQ(qz::test::readBytes(data / "config.json"), "old");
}

TEST_F(DataFolderTest, ReadLogAcceptsOnlyTheThreeExactNamesAndChecksThemFirst) {
    makeData();
    qz::test::writeBytes(data / "config.json", "secret config");
    qz::test::writeBytes(data / "daemon.log", "log");
    // Several of these lead to a file that exists: config.json and ./daemon.log directly,
    // ../Quorvane/daemon.log by a detour, and the absolute path because joining one to a folder
    // replaces the folder. The last entry gives its length, 11, as ten characters and a NUL;
    // without it the literal would end at the NUL and become an accepted name.
    const std::vector<std::string> refused = {
        "../config.json",
        "../Quorvane/daemon.log",
        "./daemon.log",
        "config.json",
        "status.json",
        "DAEMON.LOG",
        "Daemon.log",
        "daemon.log ",
        " daemon.log",
        "daemon.txt",
        "daemon.log.tmp",
        (data / "daemon.log").string(),
        "/etc/passwd",
        "",
        std::string("daemon.log\0", 11),
    };
    // The same error with and without APPDATA proves that the name is checked before the folder is
    // looked up. In the other order the second pass would report the variable.
    for (const bool withAppData : {true, false}) {
        qz::test::EnvOverride maybeUnset("APPDATA", withAppData ? std::optional(appData.string()) : std::nullopt);
        for (const auto& name : refused) {
            EXPECT_FALSE(qz::core::isReadableLog(name)) << name;
            expectError(qz::core::readLog(name), "read_log: unknown log");
        }
    }
    // The loop's override ended with its scope, so APPDATA is set again and an accepted name reads
    // as usual.
    expectText(qz::core::readLog("daemon.log"), "log");
}

TEST_F(DataFolderTest, BytesThatAreNotUtf8AreRefusedWithTheStreamText) {
    makeData();
    // In UTF-8 the byte 0xE9 opens a three-byte sequence, but a quote follows where a continuation
    // byte must stand.
    const std::string bad = "{\"lastError\":\"caf\xE9\"}";  // Latin-1, not UTF-8
    for (const char* name : {"config.json", "status.json", "daemon.log", "supervise.log", "start_capture.log"}) {
        qz::test::writeBytes(data / name, bad);
    }
    const std::string text = "stream did not contain valid UTF-8";
    expectError(qz::core::readConfig(), text);
    expectError(qz::core::readStatus(), text);
    for (const auto& log : kLogs) expectError(qz::core::readLog(log), text);
    // A truncated multi-byte sequence at the very end counts too.
    qz::test::writeBytes(data / "daemon.log", "ok \xC3");
    // 0xC3 announces two bytes and the file ends after the first.
    expectError(qz::core::readLog("daemon.log"), text);
}

TEST_F(DataFolderTest, AFileWhereAFolderBelongsIsAnErrorNotAnEmptyText) {
    fs::create_directories(appData);
    qz::test::writeBytes(data, "I am a file named Quorvane");
    // ENOTDIR must be kept apart from a file that is not there, which reads as an empty text.
    expectError(qz::core::readConfig(), "Not a directory (os error 20)");
    expectError(qz::core::readLog("daemon.log"), "Not a directory (os error 20)");
    // The write tries to make the folder first and meets a file of that name, hence a different
    // error from the reads.
    expectError(qz::core::writeConfig("{}"), "File exists (os error 17)");

    // The inner file goes first because fs::remove takes a folder only when it is empty.
    fs::remove(data);
    fs::remove(appData);
    qz::test::writeBytes(appData, "I am a file named like APPDATA");
    // Now the parent itself is a file, so making the folder below it fails with ENOTDIR instead of
    // EEXIST.
    expectError(qz::core::writeConfig("{}"), "Not a directory (os error 20)");
    EXPECT_EQ(qz::test::readBytes(appData), "I am a file named like APPDATA");
}

TEST_F(DataFolderTest, AFolderWhereAFileBelongs) {
    makeData();
    // With folders under both file names, the temporary file can still be written and only the
    // final rename fails.
    fs::create_directory(data / "config.json");
    fs::create_directory(data / "status.json");
    expectError(qz::core::readConfig(), "Is a directory (os error 21)");
    expectError(qz::core::readStatus(), "Is a directory (os error 21)");
    // The rename is refused: the folder stays, the temporary file stays behind.
    expectError(qz::core::writeConfig("{}"), "Is a directory (os error 21)");
    EXPECT_TRUE(fs::is_directory(data / "config.json"));
    EXPECT_EQ(qz::test::readBytes(data / "config.json.tmp"), "{}");
}

TEST_F(DataFolderTest, WhatIsNotARegularFileIsRefusedAtOnceAndNeverRead) {
    // A FIFO no one writes to would hold a read for ever, a link to a device
    // like /dev/zero never ends; neither is read, and the refusal comes at
    // once. A socket cannot even be opened.
    makeData();
    const fs::path fifo = data / "status.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", data / "config.json");
    // A read of /dev/null ends at once with no bytes, so without a check of the file's kind it
    // would pass for an empty log.
    fs::create_symlink("/dev/null", data / "supervise.log");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = (data / "daemon.log").string();
    // The strict comparison leaves room for the closing NUL, which is already there because addr
    // was zeroed.
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    sockPath.copy(addr.sun_path, sockPath.size());
    // Binding is what creates the socket file at the daemon.log path.
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);

    // Each read on a thread of its own, so a read that blocks fails the test
    // instead of hanging it.
    auto status = std::async(std::launch::async, [] { return qz::core::readStatus(); });
    auto config = std::async(std::launch::async, [] { return qz::core::readConfig(); });
    auto supervise = std::async(std::launch::async, [] { return qz::core::readLog("supervise.log"); });
    auto daemonLog = std::async(std::launch::async, [] { return qz::core::readLog("daemon.log"); });
    // Only the FIFO read is timed, as it is the one that would wait for another process.
    const bool answered = status.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // A future from std::async waits for its task when destroyed, so a stuck read has to be
    // released even though the test has failed. With a reader waiting, the non-blocking open
    // succeeds, and closing it gives that reader the end of the file.
    if (!answered) {
        // Lets the blocked read go: a writer comes and goes.
        ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    }
    EXPECT_TRUE(answered) << "the read of a FIFO waited for a writer";
    expectError(status.get(), "not a regular file");
    expectError(config.get(), "not a regular file");
    expectError(supervise.get(), "not a regular file");
    // The system's own open error for a socket is not passed on; the text matches that of the
    // other kinds.
    expectError(daemonLog.get(), "not a regular file");
    ::close(sock);
}

TEST_F(DataFolderTest, AFileLargerThanTheLimitIsRefusedWithItsName) {
    using qz::core::kMaxTextFileBytes;
    makeData();
    // The limit is inclusive: 16777216 bytes are read in full, and one more byte is refused.
    const std::string atLimit(kMaxTextFileBytes, 'x');
    qz::test::writeBytes(data / "status.json", atLimit);
    expectText(qz::core::readStatus(), atLimit);
    qz::test::writeBytes(data / "config.json", atLimit + "x");
    qz::test::writeBytes(data / "daemon.log", atLimit + "x");
    expectError(qz::core::readConfig(), "config.json is larger than 16777216 bytes");
    expectError(qz::core::readLog("daemon.log"), "daemon.log is larger than 16777216 bytes");
    // A file that reports no size (those of /proc) is held to the limit as
    // it is read.
    EXPECT_NE(qz::platform::readWholeFile("/proc/self/status", 1 << 20).value().find("VmRSS:"), std::string::npos);
    // The file holds more than 16 bytes while its reported size does not say so, so only counting
    // during the read can set tooLarge.
    EXPECT_TRUE(qz::platform::readWholeFile("/proc/self/status", 16).error().tooLarge);
}

TEST_F(DataFolderTest, AFailedTemporaryWriteLeavesConfigUntouched) {
    makeData();
    qz::test::writeBytes(data / "config.json", "old");
    // A folder under the temporary name makes the first step of the write fail, before config.json
    // is touched.
    fs::create_directory(data / "config.json.tmp");
    expectError(qz::core::writeConfig("new"), "Is a directory (os error 21)");
    EXPECT_EQ(qz::test::readBytes(data / "config.json"), "old");
}

TEST_F(DataFolderTest, PermissionsAreTheSystemsOwnTexts) {
    makeData();
    qz::test::writeBytes(data / "config.json", "old");
    qz::test::writeBytes(data / "daemon.log", "private");
    fs::permissions(scratch.path(), fs::perms::all);  // let the unprivileged child reach the data folder
    fs::permissions(appData, fs::perms::all);
    // No one has the write bit on the folder, and creating the temporary file needs it. Read and
    // execute stay, so files inside can still be reached.
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(data / "daemon.log", fs::perms::none);
    fs::permissions(data / "config.json", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    // Root passes over permission bits, so the call has to run without privileges to be refused.
    // Its outcome comes back as one string, either a fixed word or the error.
    const auto write = qz::test::runWithoutPrivileges([] {
        const auto r = qz::core::writeConfig("new");
        return r.ok ? std::string("written") : r.error;
    });
    EXPECT_EQ(write, "Permission denied (os error 13)");
    EXPECT_EQ(qz::test::readBytes(data / "config.json"), "old");
    EXPECT_FALSE(fs::exists(data / "config.json.tmp"));

    const auto read = qz::test::runWithoutPrivileges([] {
        const auto r = qz::core::readLog("daemon.log");
        return r.ok ? "read: " + r.value.get<std::string>() : r.error;
    });
    EXPECT_EQ(read, "Permission denied (os error 13)");
}

TEST_F(DataFolderTest, CommandsAreRegisteredAndDecodeTheirArguments) {
    qz::core::Dispatcher d;
    qz::core::registerCoreCommands(d, {});
    std::vector<CommandResult> replies;
    // Expects exactly one reply by the time dispatch returns, so a command that answered later or
    // twice would fail here. The stand-by failure avoids calling front() on an empty vector.
    const auto call = [&](const std::string& name, const Json& args) {
        replies.clear();
        EXPECT_TRUE(d.dispatch(name, args, [&](CommandResult r) { replies.push_back(std::move(r)); })) << name;
        EXPECT_EQ(replies.size(), 1u) << name;
        return replies.empty() ? CommandResult::failure("no reply") : replies.front();
    };

    expectError(call("write_config", Json::object()), "command write_config missing required key json");
    // The missing argument is refused before the handler makes any folder.
    EXPECT_FALSE(fs::exists(appData));
    expectText(call("read_config", Json::object()), "");
    ASSERT_TRUE(call("write_config", {{"json", "{\"channel\":\"dev\"}"}}).ok);
    expectText(call("read_config", Json::object()), "{\"channel\":\"dev\"}");
    expectText(call("read_status", Json::object()), "");
    expectText(call("read_log", {{"name", "supervise.log"}}), "");
    expectError(call("read_log", {{"name", "config.json"}}), "read_log: unknown log");
    expectError(call("reveal_item", {{"path", (scratch / "nothing here").string()}}), "file does not exist");
    expectError(call("open_folder", {{"path", ""}}), "no parent folder");
    // The number 1 stands where a text is wanted. Only the start of the message is compared, which
    // leaves the wording of the reason open.
    EXPECT_TRUE(call("save_diagnostics_to_desktop", {{"filename", 1}, {"contents", ""}})
                    .error.starts_with("invalid args `filename` for command `save_diagnostics_to_desktop`"));
}

TEST_F(DataFolderTest, AStatusFileTornAnywhereReadsAsItsBytesOrTheUtf8ErrorAndNeverShowsSetUp) {
    // A status.json cut at every byte, as a daemon that wrote it in place
    // (not through its temporary file) could leave it. The reader hands over
    // exactly the bytes that are there, or refuses a cut inside a character;
    // the boot-hide watcher never takes a torn file for a set-up install.
    makeData();
    // The literal is broken after each \xBC because a hex escape takes in all hex digits that
    // follow, and the next letters, b and f, are such digits.
    const std::string whole =
        "{\"daemonVersion\":\"1.4.2\",\"updatedAt\":1800000000,\"connected\":false,"
        "\"lastError\":\"Gilde nicht erreichbar \xE2\x80\x93 Verbindung \xC3\xBC"
        "berpr\xC3\xBC"
        "fen\","
        "\"profiles\":{\"classic_era\":{\"accounts\":{\"\xF0\x9F\x90\x89\":{\"connected\":true}}}}}";
    // Makes sure that an invalid text in the loop can only come from the cut.
    ASSERT_TRUE(qz::core::isValidUtf8(whole));
    // Runs from no bytes up to and including the full length, so the last pass tests the whole
    // text.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        const std::string torn = whole.substr(0, cut);
        qz::test::writeBytes(data / "status.json", torn);
        const CommandResult r = qz::core::readStatus();
        // The three-byte dash E2 80 93 is refused when cut after its first or second byte and read
        // again once the third is there; the four-byte character has three such cuts.
        if (qz::core::isValidUtf8(torn)) {
            expectText(r, torn);
        } else {
            expectError(r, "stream did not contain valid UTF-8");
        }
        // The last byte is the brace that closes the outer object, so each shorter cut is
        // incomplete JSON and must not count as set up.
        EXPECT_EQ(qz::core::statusShowsSetUp(torn), cut == whole.size()) << cut;
    }
}
