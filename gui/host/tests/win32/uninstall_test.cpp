// The verified uninstall on Windows, against the real registry: the
// UninstallString read from the HKCU uninstall key (every accepted value
// type, a wrong type, a missing value or key), every check on its text and on
// the disk, and on success the stop, the purge by the daemon stand-in, the
// uninstaller started with "/S" and the exit request.

#include <gtest/gtest.h>

#include "core/uninstall/uninstall.h"
#include "platform/io_error.h"
#include "support/windows_test_support.h"

namespace {

using namespace qz::wintest;

// This is the real per-user key, not a redirected copy: the fixture deletes it with everything
// below it before and after each test.
constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvane Zevovevor";

// The search resumes behind the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty: an empty string is found at every position and the loop would
// not end.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// Each test writes a registry value, calls uninstallZevovevor with services_ and system_, then
// reads the traces. The stop and the exit request are lambdas that set members in this process;
// the purge and the uninstaller are real child processes that leave files under scratch_.
class UninstallWin : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what an interrupted run may have left. The result is ignored because the key is
        // normally absent.
        RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
        install_ = scratch_ / "Apps" / "Q";
        fs::create_directories(install_ / "daemon");
        fs::create_directories(scratch_ / "Apps" / "Other");
        // One program plays both roles: under the name uninstall.exe it records its arguments,
        // under any name but its two recording ones it obeys its subcommand, here "purge".
        fs::copy_file(standinProgram(), install_ / "daemon" / "quorvane-daemon.exe");
        fs::copy_file(standinProgram(), install_ / "uninstall.exe");
        // A real uninstaller in the sibling folder, so a refusal of that path comes from where it
        // lies and not from a missing file.
        fs::copy_file(standinProgram(), scratch_ / "Apps" / "Other" / "uninstall.exe");
        services_.resourceFolder = [this] { return qz::core::Outcome<fs::path>::success(install_); };
        // Records the code instead of ending the test program.
        services_.requestExit = [this](int code) { exitCode_ = code; };
        system_.currentExecutable = [this] {
            return qz::core::Outcome<std::string>::success(text(install_ / "quorvane-zevovevor.exe"));
        };
        system_.stopCapture = [this] { stopped_ = true; };
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }

    // Writes the UninstallString with this type and these raw bytes.
    void registerRaw(DWORD type, const std::wstring& data, size_t bytes) {
        // Creates the key when it is missing. A failed ASSERT here leaves only this helper, so the
        // calling test carries on.
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"UninstallString", type, data.data(),
                                  static_cast<DWORD>(bytes)),
                  ERROR_SUCCESS);
    }
    void registerText(const std::string& value, DWORD type = REG_SZ) {
        const std::wstring w = wide(value);
        // The size counts the closing NUL: an empty value is stored as 2 bytes. REG_MULTI_SZ also
        // gets just this one NUL, not the pair that normally ends such a list.
        registerRaw(type, w, (w.size() + 1) * sizeof(wchar_t));
    }
    std::string placeholders(const std::string& v) const {
        // {I} is the install folder and {A} its parent, so "{A}\Other\..\Q" leads back to {I} by a
        // detour.
        return replaceAll(replaceAll(v, "{I}", text(install_)), "{A}", text(scratch_ / "Apps"));
    }

    // True when the uninstall changed nothing: no stop, no purge, no
    // uninstaller, no exit.
    bool nothingHappened() const {
        return !stopped_ && !fs::exists(appdata_ / "Quorvane" / "purged.txt") && !fs::exists(record_) && !exitCode_;
    }

    // Declaration order matters: appdata_ and record_ are built from scratch_, and the two
    // overrides from them. Destruction runs backwards, so the overrides end before the folder
    // object does.
    ScratchFolder scratch_{"qz-uninstall"};
    fs::path install_;
    fs::path appdata_ = scratch_ / "appdata";
    fs::path record_ = scratch_ / "uninstaller-ran.txt";
    EnvOverride appdataEnv_{L"APPDATA", appdata_.wstring()};
    EnvOverride recordEnv_{L"QZ_STANDIN_RECORD", record_.wstring()};
    qz::core::HostServices services_;
    qz::core::UninstallSystem system_;
    bool stopped_ = false;
    // Empty means no exit was requested, which a plain 0 could not be told from.
    std::optional<int> exitCode_;
};

TEST_F(UninstallWin, AcceptedValuesStopPurgeStartTheUninstallerWithSAndExit) {
    struct Case {
        const char* value;
        DWORD type;
    };
    // The switch may be missing or in lower case and blanks may surround the value, yet the
    // uninstaller must receive exactly "/S" in each case.
    const std::vector<Case> accepted = {
        {"\"{I}\\uninstall.exe\" /S", REG_SZ},        {"  \"{I}\\uninstall.exe\"  ", REG_SZ},
        {"\"{I}\\uninstall.exe\" /s", REG_EXPAND_SZ}, {"\"{I}\\Uninstall.EXE\"", REG_SZ},
        {"\"{I}\\uninstall.exe\"", REG_MULTI_SZ},
    };
    for (const auto& c : accepted) {
        stopped_ = false;
        exitCode_.reset();
        fs::remove_all(appdata_);
        fs::remove(record_);
        registerText(placeholders(c.value), c.type);
        const auto result = qz::core::uninstallZevovevor(services_, system_);
        ASSERT_TRUE(result.ok) << c.value << ": " << result.error;
        EXPECT_TRUE(result.value.is_null());
        EXPECT_TRUE(stopped_);
        EXPECT_EQ(readBytes(appdata_ / "Quorvane" / "purged.txt"), "purged\n");
        EXPECT_EQ(exitCode_, 0);
        // Started without waiting: it records its arguments when it runs.
        EXPECT_TRUE(eventually([&] { return readBytes(record_) == "[\"/S\"]\n"; }))
            << c.value << ": " << readBytes(record_);
    }
    // The drive letter and folders in another letter case: the same folder.
    registerText(placeholders("\"{I}\\uninstall.exe\""));
    std::string lower = text(install_);
    // Works byte by byte; the cast keeps bytes above 0x7F from reaching tolower as negative
    // values, which is undefined.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    registerText("\"" + lower + "\\uninstall.exe\" /S");
    // The loop has already waited for the last uninstaller's record, so that process cannot bring
    // the file back after this.
    fs::remove(record_);
    const auto lowerCase = qz::core::uninstallZevovevor(services_, system_);
    EXPECT_TRUE(lowerCase.ok) << lowerCase.error;
}

TEST_F(UninstallWin, EveryCheckRefusesWithItsTextAndChangesNothing) {
    // A folder that bears the right name, one level too deep. Its case below expects the "outside"
    // text, so the location is judged before the kind of file.
    fs::create_directories(install_ / "folder" / "uninstall.exe");
    // Taken from the system rather than spelled out, because the text depends on the Windows
    // display language.
    const std::string missingFile = qz::platform::osError(ERROR_FILE_NOT_FOUND).text;
    // Several refused values still lead to an existing uninstall.exe on disk: the detour through
    // Other, and the install path written with forward slashes. The spelling alone gets them
    // refused.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"{I}\\uninstall.exe /S", "registered uninstaller is not quoted"},
        {"", "registered uninstaller is not quoted"},
        {"\"{I}\\uninstall.exe /S", "registered uninstaller quote is incomplete"},
        {"\"{I}\\uninstall.exe\" /S /D=C:\\x", "registered uninstaller has unexpected arguments"},
        {"\"uninstall.exe\" /S", "uninstaller paths must be absolute"},
        // Paths that climb out of the install folder and back in, or not.
        {"\"{A}\\Other\\..\\Q\\uninstall.exe\" /S", "registered uninstaller path is not normalized"},
        {"\"{I}\\..\\Other\\uninstall.exe\" /S", "registered uninstaller path is not normalized"},
        {"\"C:\\\" /S", "registered uninstaller has no file name"},
        {"\"{I}\\uninst.exe\" /S", "registered target is not uninstall.exe"},
        {"\"{A}\\Other\\uninstall.exe\" /S", "registered uninstaller is outside the current install directory"},
        {"\"{I}\\folder\\uninstall.exe\" /S", "registered uninstaller is outside the current install directory"},
        {"\"" + replaceAll(text(install_), "\\", "/") + "/uninstall.exe\"",
         "registered uninstaller is outside the current install directory"},
    };
    // No reset between the cases: a refusal may leave no trace, so the state must still be
    // untouched at the next one.
    for (const auto& [value, expected] : refused) {
        registerText(placeholders(value));
        const auto result = qz::core::uninstallZevovevor(services_, system_);
        ASSERT_FALSE(result.ok) << value;
        EXPECT_EQ(result.error, expected) << value;
        EXPECT_TRUE(nothingHappened()) << value;
    }

    registerText(placeholders("\"{I}\\uninstall.exe\" /S"));
    // The text of the value is acceptable from here on; only what lies on the disk can cause the
    // refusals.
    fs::remove(install_ / "uninstall.exe");
    auto result = qz::core::uninstallZevovevor(services_, system_);
    EXPECT_EQ(result.error, "cannot resolve registered uninstaller: " + missingFile);
    fs::create_directory(install_ / "uninstall.exe");
    result = qz::core::uninstallZevovevor(services_, system_);
    EXPECT_EQ(result.error, "registered uninstaller is not a regular file");
    EXPECT_TRUE(nothingHappened());
}

TEST_F(UninstallWin, TheRegistryValueMustBeTextAndPresent) {
    // No key at all under HKEY_CURRENT_USER.
    auto result = qz::core::uninstallZevovevor(services_, system_);
    EXPECT_EQ(result.error,
              "cannot open Zevovevor uninstall registry key: " + qz::platform::osError(ERROR_FILE_NOT_FOUND).text);
    // The key without the value.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"DisplayName", REG_SZ, L"Quorvane Zevovevor", 38),
              ERROR_SUCCESS);
    // Writing DisplayName created the key, so opening it now succeeds and the read fails. The 38
    // bytes are 18 characters and the NUL, at 2 bytes each.
    result = qz::core::uninstallZevovevor(services_, system_);
    EXPECT_EQ(result.error,
              "cannot read Zevovevor uninstall command: " + qz::platform::osError(ERROR_FILE_NOT_FOUND).text);
    // Types other than the three string types.
    const DWORD number = 1;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"UninstallString", REG_DWORD, &number, sizeof number),
              ERROR_SUCCESS);
    result = qz::core::uninstallZevovevor(services_, system_);
    EXPECT_EQ(result.error,
              "cannot read Zevovevor uninstall command: " + qz::platform::osError(ERROR_BAD_FILE_TYPE).text);
    // As REG_SZ this same text would be accepted, so the refusal rests on the type, not on the
    // content.
    const std::wstring asBinary = wide(placeholders("\"{I}\\uninstall.exe\""));
    registerRaw(REG_BINARY, asBinary, asBinary.size() * sizeof(wchar_t));
    result = qz::core::uninstallZevovevor(services_, system_);
    EXPECT_EQ(result.error,
              "cannot read Zevovevor uninstall command: " + qz::platform::osError(ERROR_BAD_FILE_TYPE).text);
    // Has to stand before the calls below, which succeed and do leave traces.
    EXPECT_TRUE(nothingHappened());

    // A multi-string's inner NULs become line feeds: two lines are not one
    // quoted path and a switch.
    const std::wstring twoLines = wide(placeholders("\"{I}\\uninstall.exe\"")) + L'\0' + L"/S" + L'\0' + L'\0';
    // size() includes the NULs joined on above, both the inner one and the closing pair. The value
    // is accepted, since the line feed before /S counts as blank space.
    registerRaw(REG_MULTI_SZ, twoLines, twoLines.size() * sizeof(wchar_t));
    result = qz::core::uninstallZevovevor(services_, system_);
    EXPECT_TRUE(result.ok) << result.error;  // "\n/S" trims to "/S"
    // A long value is read whole.
    registerText(placeholders("\"{I}\\uninstall.exe\"") + std::string(5000, ' ') + "/S");
    fs::remove(record_);
    // The 5000 blanks alone take 10,000 bytes in the registry, and they are trimmed just as a
    // single one would be.
    result = qz::core::uninstallZevovevor(services_, system_);
    EXPECT_TRUE(result.ok) << result.error;
}

TEST_F(UninstallWin, AFailedPurgeStopsBeforeTheUninstaller) {
    registerText(placeholders("\"{I}\\uninstall.exe\" /S"));
    // A small code is expected in decimal, a crash status in hex: -1073741819 as an unsigned
    // 32-bit number is 3221225477, or 0xc0000005. Inside the loop `text` is the expected message
    // and hides the helper text().
    for (const auto& [code, text] : std::vector<
             std::pair<std::wstring, std::string>>{{L"3", "Zevovevor purge failed with status exit code: 3"},
                                                   {L"-1073741819",
                                                    "Zevovevor purge failed with status exit code: 0xc0000005"}}) {
        // The purge child inherits this variable and exits with its number. The override lasts for
        // one round only.
        EnvOverride purgeExit(L"QZ_STANDIN_PURGE_EXIT", code);
        // Without this the second round would pass on the first round's stop.
        stopped_ = false;
        const auto result = qz::core::uninstallZevovevor(services_, system_);
        ASSERT_FALSE(result.ok);
        EXPECT_EQ(result.error, text);
        EXPECT_TRUE(stopped_);  // capture was stopped before the purge
        EXPECT_FALSE(exitCode_);
        EXPECT_FALSE(fs::exists(record_));
    }
    // With no daemon there is no exit code to report, so the error is about the launch. stopped_
    // is still set from the loop and would prove nothing here.
    fs::remove(install_ / "daemon" / "quorvane-daemon.exe");
    const auto missing = qz::core::uninstallZevovevor(services_, system_);
    EXPECT_EQ(missing.error, "failed to launch Zevovevor purge: program not found");
    EXPECT_FALSE(fs::exists(record_));
}

}  // namespace
