/*
 * Runs the check of a registered uninstall command against tables of literal commands, and the
 * decoding of raw registry bytes against literal byte strings. The path rules are an argument of
 * the check, so one test binary covers the Windows and the POSIX rules whatever system it runs on.
 * Each table row goes through one helper, which compares either the returned path or the error
 * text. The paths are plain strings here, and no row creates a file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/uninstall/uninstall_checks.h"
#include "platform/uninstall_registration.h"

namespace {

using qz::core::checkRegisteredUninstaller;

// One row of a table. `passes` decides how `answer` is read: as the path the check must return, or
// as the exact error it must give.
struct Case {
    std::string name;
    std::string currentExe;
    std::string value;   // the registered UninstallString
    std::string answer;  // the registered path when the checks pass, else the error text
    bool passes;
};

// The ASSERT lines return from this helper when a row passes or fails against expectation, so the
// rows after it are not run. A wrong text is only an EXPECT, and the loop goes on to the next row.
void expectCases(const std::vector<Case>& cases, const qz::core::PathRules& rules) {
    for (const auto& c : cases) {
        // All rows share the assertions below, so the trace is what names the failing row.
        SCOPED_TRACE(c.name);
        const auto result = checkRegisteredUninstaller(c.currentExe, c.value, rules);
        if (c.passes) {
            // This has to be fatal, because value() on the next line is meaningful only for a
            // result that is ok.
            ASSERT_TRUE(result.ok()) << result.error();
            EXPECT_EQ(result.value(), c.answer);
        } else {
            ASSERT_FALSE(result.ok()) << result.value();
            EXPECT_EQ(result.error(), c.answer);
        }
    }
}

// Only the folder of this path matters to the rows: the UNC row passes with an executable called
// app.exe.
const std::string kExe = R"(D:\Apps\Q\quorvane-zevovevor.exe)";

// A value can break several rules, and the expected text shows which is reported first: the
// relative `uninstall.exe` is also outside the install folder, yet the answer is about absolute
// paths. Folder and file names match without regard to ASCII case, so `d:\apps\q` equals
// `D:\Apps\Q`, while `Ä` and `ä` differ.
TEST(UninstallChecks, WindowsRulesInOrder) {
    const std::string ok = R"(D:\Apps\Q\uninstall.exe)";
    expectCases(
        {
            {"quoted with /S", kExe, "\"" + ok + "\" /S", ok, true},
            {"quoted alone", kExe, "\"" + ok + "\"", ok, true},
            {"lower-case /s", kExe, "\"" + ok + "\" /s", ok, true},
            {"white space around", kExe, " \t\"" + ok + "\"   /S\r\n\xE2\x80\x83", ok, true},
            {"no blank before /S", kExe, "\"" + ok + "\"/S", ok, true},
            {"unquoted", kExe, ok + " /S", "registered uninstaller is not quoted", false},
            {"empty", kExe, "", "registered uninstaller is not quoted", false},
            {"blank", kExe, "  \n", "registered uninstaller is not quoted", false},
            {"no closing quote", kExe, "\"" + ok, "registered uninstaller quote is incomplete", false},
            {"extra switches", kExe, "\"" + ok + R"(" /S /D=D:\x)", "registered uninstaller has unexpected arguments",
             false},
            {"another switch", kExe, "\"" + ok + "\" /U", "registered uninstaller has unexpected arguments", false},
            {"relative", kExe, "\"uninstall.exe\" /S", "uninstaller paths must be absolute", false},
            {"drive-relative", kExe, R"("D:uninstall.exe")", "uninstaller paths must be absolute", false},
            {"rooted without drive", kExe, R"("\Apps\Q\uninstall.exe")", "uninstaller paths must be absolute", false},
            {"relative executable", R"(Apps\Q\app.exe)", "\"" + ok + "\"", "uninstaller paths must be absolute", false},
            {"parent component", kExe, R"("D:\Apps\Other\..\Q\uninstall.exe")",
             "registered uninstaller path is not normalized", false},
            {"dot skipped", kExe, R"("D:\Apps\Q\.\uninstall.exe")", R"(D:\Apps\Q\.\uninstall.exe)", true},
            {"dot in verbatim form", R"(\\?\D:\Apps\Q\app.exe)", R"("\\?\D:\Apps\Q\.\uninstall.exe")",
             "registered uninstaller path is not normalized", false},
            {"drive root", kExe, R"("D:\")", "registered uninstaller has no file name", false},
            {"other case of the name", kExe, R"("D:\Apps\Q\Uninstall.EXE")", R"(D:\Apps\Q\Uninstall.EXE)", true},
            {"other name", kExe, R"("D:\Apps\Q\uninst.exe")", "registered target is not uninstall.exe", false},
            {"executable at a root", R"(D:\)", "\"" + ok + "\"", "current executable has no install directory", false},
            {"folder differs in case", kExe, R"("d:\apps\q\uninstall.exe")", R"(d:\apps\q\uninstall.exe)", true},
            {"forward slashes", kExe, R"("D:/Apps/Q/uninstall.exe")",
             "registered uninstaller is outside the current install directory", false},
            {"other folder", kExe, R"("D:\Apps\Other\uninstall.exe")",
             "registered uninstaller is outside the current install directory", false},
            {"dot in the middle is text", kExe, R"("D:\Apps\.\Q\uninstall.exe")",
             "registered uninstaller is outside the current install directory", false},
            {"non-ASCII compared exactly", R"(D:\Äpps\Q\app.exe)", R"("D:\äpps\Q\uninstall.exe")",
             "registered uninstaller is outside the current install directory", false},
            {"UNC install", R"(\\server\share\Q\app.exe)", R"("\\SERVER\share\Q\uninstall.exe" /S)",
             R"(\\SERVER\share\Q\uninstall.exe)", true},
        },
        qz::core::windowsPathRules());
}

TEST(UninstallChecks, PosixRulesInOrder) {
    const std::string exe = "/opt/quorvane/quorvane-zevovevor";
    const std::string ok = "/opt/quorvane/uninstall.exe";
    expectCases(
        {
            {"quoted with /S", exe, "\"" + ok + "\" /S", ok, true},
            {"relative", exe, "\"uninstall.exe\"", "uninstaller paths must be absolute", false},
            {"backslash is a name character", exe, R"("\opt\quorvane\uninstall.exe")",
             "uninstaller paths must be absolute", false},
            {"parent component", exe, "\"/opt/other/../quorvane/uninstall.exe\"",
             "registered uninstaller path is not normalized", false},
            {"dot skipped", exe, "\"/opt/quorvane/./uninstall.exe\"", "/opt/quorvane/./uninstall.exe", true},
            {"root", exe, "\"/\"", "registered uninstaller has no file name", false},
            {"names are case-sensitive", exe, "\"/opt/quorvane/Uninstall.exe\"",
             "registered target is not uninstall.exe", false},
            {"executable is the root", "/", "\"" + ok + "\"", "current executable has no install directory", false},
            {"folders are case-sensitive", exe, "\"/opt/Quorvane/uninstall.exe\"",
             "registered uninstaller is outside the current install directory", false},
            {"doubled slash trimmed", exe, "\"/opt/quorvane//uninstall.exe\"", "/opt/quorvane//uninstall.exe", true},
        },
        qz::core::posixPathRules());
}

TEST(RegistryText, DecodesStringValuesAsSpecified) {
    using qz::platform::decodeRegistryText;
    using qz::platform::RegistryType;
    using namespace std::string_literals;  // u"..."s keeps the zero units a plain literal would end at
    // Builds the bytes of UTF-16 text with the low byte of each unit first, the order in which the
    // decoder expects them: U+00C5 becomes C5 00.
    const auto utf16 = [](const std::u16string& s) {
        std::string bytes;
        for (char16_t u : s) {
            bytes += static_cast<char>(u & 0xFF);
            bytes += static_cast<char>(u >> 8);
        }
        return bytes;
    };
    // The two zero units at the end are part of the input and must both be gone from the result.
    EXPECT_EQ(decodeRegistryText(RegistryType::Sz, utf16(u"\"D:\\Q\\uninstall.exe\" /S\0\0"s)),
              "\"D:\\Q\\uninstall.exe\" /S");
    // The variable must come back unexpanded. This input also has no terminating zero, because the
    // conversion from a plain literal stops before it.
    EXPECT_EQ(decodeRegistryText(RegistryType::ExpandSz, utf16(u"%APPDATA%\\x")), "%APPDATA%\\x");
    // The count of 5 keeps the inner zeros: a, 0, b, 0, 0. The zero between the strings turns into
    // a line feed and the closing ones disappear.
    EXPECT_EQ(decodeRegistryText(RegistryType::MultiSz, utf16(std::u16string(u"a\0b\0\0", 5))), "a\nb");
    // The lone high surrogate D800 becomes U+FFFD, the bytes EF BF BD, while the pair D83D DE00
    // joins into one four-byte character.
    EXPECT_EQ(decodeRegistryText(RegistryType::Sz, utf16(std::u16string(u"\xD800x\xD83D\xDE00", 4))),
              "\xEF\xBF\xBDx\xF0\x9F\x98\x80");
    EXPECT_EQ(decodeRegistryText(RegistryType::Sz, utf16(u"\u00C5sa")), "\xC3\x85sa");
}

}  // namespace
