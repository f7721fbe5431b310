// The data folder and config.json on Windows: the folder comes from the
// wide APPDATA variable afresh on every call; write_config replaces the file
// in one step (MoveFileExW) so a reader never sees half a file; every failure
// leaves config.json as it was.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/files/data_files.h"
#include "core/files/data_folder.h"
#include "core/files/text_files.h"
#include "platform/file_io.h"
#include "support/windows_test_support.h"

namespace {

using namespace qz::wintest;

TEST(DataFolderWin, ComesFromAppDataAsUnicodeOrFailsWithThePagesText) {
    {
        EnvOverride unset(L"APPDATA", std::nullopt);
        const auto folder = qz::core::resolveDataFolder();
        ASSERT_FALSE(folder.ok());
        EXPECT_EQ(folder.error(), "APPDATA: environment variable not found");
        EXPECT_EQ(qz::core::readConfig().error, "APPDATA: environment variable not found");
        EXPECT_EQ(qz::core::writeConfig("{}").error, "APPDATA: environment variable not found");
    }
    {
        // UTF-16 with an unpaired surrogate cannot be turned into Unicode text.
        EnvOverride broken(L"APPDATA", std::wstring(L"C:\\Users\\m") + wchar_t(0xD800) + L"x\\\"q\"");
        const auto folder = qz::core::resolveDataFolder();
        ASSERT_FALSE(folder.ok());
        EXPECT_EQ(folder.error(),
                  "APPDATA: environment variable was not valid unicode: \"C:\\\\Users\\\\m\\u{d800}x\\\\\\\"q\\\"\"");
        EXPECT_EQ(qz::core::writeConfig("{}").error, folder.error());
    }
    {
        ScratchFolder scratch;
        const fs::path first = scratch / u8("Åsa Roaming 日本");
        EnvOverride set(L"APPDATA", first.wstring());
        const auto folder = qz::core::resolveDataFolder();
        ASSERT_TRUE(folder.ok()) << folder.error();
        EXPECT_EQ(folder.value(), first / "Quorvane");
        EXPECT_FALSE(fs::exists(folder.value()));  // resolution never creates it
        // A changed variable takes effect on the next call.
        EnvOverride changed(L"APPDATA", (scratch / "second").wstring());
        EXPECT_EQ(qz::core::resolveDataFolder().value(), scratch / "second" / "Quorvane");
    }
}

class ConfigWin : public ::testing::Test {
protected:
    fs::path data() const { return appdata_ / "Quorvane"; }
    ScratchFolder scratch_;
    fs::path appdata_ = scratch_ / u8("Roaming Åsa");
    EnvOverride env_{L"APPDATA", appdata_.wstring()};
};

TEST_F(ConfigWin, FirstWriteCreatesTheFolderAndLeavesNoTemporaryFile) {
    EXPECT_EQ(qz::core::readConfig().value, "");
    ASSERT_TRUE(qz::core::writeConfig("{\"paired\":true}").ok);
    EXPECT_EQ(readBytes(data() / "config.json"), "{\"paired\":true}");
    EXPECT_FALSE(fs::exists(data() / "config.json.tmp"));
    EXPECT_EQ(qz::core::readConfig().value, "{\"paired\":true}");
}

TEST_F(ConfigWin, AReaderNeverSeesAPartialOrMissingFile) {
    const std::string a(256 * 1024, 'a');
    const std::string b(384 * 1024, 'b');
    ASSERT_TRUE(qz::core::writeConfig(a).ok);
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0}, torn{0};
    std::thread reader([&] {
        while (!stop) {
            const auto got = qz::core::readConfig();
            if (!got.ok || (got.value != a && got.value != b)) ++torn;
            ++reads;
        }
    });
    std::string writeError;
    for (int i = 0; i < 150 && writeError.empty(); ++i) writeError = qz::core::writeConfig(i % 2 ? a : b).error;
    stop = true;
    reader.join();
    EXPECT_EQ(writeError, "");
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(torn.load(), 0) << "of " << reads.load() << " reads";
}

TEST_F(ConfigWin, ReplacesAFileAnotherProgramIsReading) {
    ASSERT_TRUE(qz::core::writeConfig("old").ok);
    const auto holdOpen = [&] {
        // The daemon or an editor reading config.json, sharing it fully.
        return CreateFileW((data() / "config.json").c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    // A reader that lets go after a moment: the write goes through.
    const HANDLE brief = holdOpen();
    ASSERT_NE(brief, INVALID_HANDLE_VALUE);
    std::thread closer([brief] {
        Sleep(200);
        CloseHandle(brief);
    });
    const auto written = qz::core::writeConfig("new");
    closer.join();
    ASSERT_TRUE(written.ok) << written.error;
    EXPECT_EQ(readBytes(data() / "config.json"), "new");

    // A reader that never lets go: replaced at once where the system renames
    // with POSIX semantics (Windows 10 on NTFS); elsewhere (Wine) the write
    // fails with the system's text after its retries, and config.json keeps
    // its whole old text.
    const HANDLE held = holdOpen();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const auto blocked = qz::core::writeConfig("newer");
    CloseHandle(held);
    if (blocked.ok) {
        EXPECT_EQ(readBytes(data() / "config.json"), "newer");
    } else {
        EXPECT_NE(blocked.error.find("(os error 5)"), std::string::npos) << blocked.error;
        EXPECT_EQ(readBytes(data() / "config.json"), "new");
    }
}

TEST_F(ConfigWin, FailuresLeaveConfigJsonAsItWas) {
    ASSERT_TRUE(qz::core::writeConfig("{\"keep\":1}").ok);
    // The temporary name is taken by a folder: the write fails before the
    // rename, with the system's text.
    fs::create_directory(data() / "config.json.tmp");
    const auto blocked = qz::core::writeConfig("{\"lost\":1}");
    ASSERT_FALSE(blocked.ok);
    EXPECT_NE(blocked.error.find("(os error 5)"), std::string::npos) << blocked.error;
    EXPECT_EQ(readBytes(data() / "config.json"), "{\"keep\":1}");
    fs::remove(data() / "config.json.tmp");
}

TEST_F(ConfigWin, OnlyARegularFileWithinTheLimitIsRead) {
    fs::create_directories(data());
    const std::string atLimit(qz::core::kMaxTextFileBytes, 'x');
    writeBytes(data() / "status.json", atLimit);
    EXPECT_EQ(qz::core::readStatus().value, atLimit);
    writeBytes(data() / "config.json", atLimit + "x");
    EXPECT_EQ(qz::core::readConfig().error, "config.json is larger than 16777216 bytes");
    // A device is never read, whatever path leads to it: a read of one could
    // wait for ever or never end.
    const auto device = qz::platform::readWholeFile(L"\\\\.\\NUL");
    ASSERT_FALSE(device.ok());
    EXPECT_EQ(device.error().text, qz::platform::kNotRegularFile);
}

TEST(ConfigWinLocation, ADataFolderWhereNothingCanBeWrittenFailsWithTheSystemsText) {
    // Wine's Z: drive is the Linux root; nothing can be created in /proc, not
    // even by root: a read-only location.
    EnvOverride env(L"APPDATA", L"Z:\\proc");
    EXPECT_EQ(qz::core::readConfig().value, "");
    const auto result = qz::core::writeConfig("{}");
    ASSERT_FALSE(result.ok);
    EXPECT_NE(result.error.find("(os error "), std::string::npos) << result.error;
}

TEST(ConfigWinLocation, ADataFolderThatCannotBeCreatedFailsWithTheSystemsText) {
    ScratchFolder scratch;
    // Where the data folder should be, a file of that name stands.
    writeBytes(scratch / "Quorvane", "not a folder");
    EnvOverride env(L"APPDATA", scratch.path().wstring());
    const auto result = qz::core::writeConfig("{}");
    ASSERT_FALSE(result.ok);
    EXPECT_NE(result.error.find("(os error "), std::string::npos) << result.error;
    EXPECT_EQ(readBytes(scratch / "Quorvane"), "not a folder");
}

}  // namespace
