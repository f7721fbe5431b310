// A file created afresh for a download: on both systems it is made only
// where nothing stands (a file or a link), under any name the file system
// holds (on Windows also outside the ANSI code page), and every failure is
// the system's own error text. Runs natively and in the Windows test program.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "core/text.h"
#include "platform/file_io.h"
#include "support/test_files.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;
using qz::platform::NewFile;

#ifdef _WIN32
const std::string kExists = "(os error 80)";   // ERROR_FILE_EXISTS
const std::string kNoFolder = "(os error 3)";  // ERROR_PATH_NOT_FOUND
const std::string kClosed = "(os error 6)";    // ERROR_INVALID_HANDLE
#else
const std::string kExists = "(os error 17)";   // EEXIST
const std::string kNoFolder = "(os error 2)";  // ENOENT
const std::string kClosed = "(os error 9)";    // EBADF
#endif

// A fresh folder under the system's temporary folder (under Wine's second
// pass, one the ANSI code page cannot spell either).
fs::path freshFolder() {
    std::random_device random;
    for (;;) {
        const auto dir = fs::temp_directory_path() / ("qz-new-file-" + std::to_string(random()));
        if (fs::create_directory(dir)) return dir;
    }
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class NewFileTest : public ::testing::Test {
protected:
    ~NewFileTest() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // A folder and file name the ANSI code page cannot spell.
    fs::path dir_ = freshFolder();
    fs::path named_ = dir_ / qz::core::pathFromUtf8("J\u00f6rg \u03a9mega \u5c71\u7530 setup.exe");
};

TEST_F(NewFileTest, IsWrittenInPiecesUnderANameOutsideTheAnsiCodePage) {
    auto created = NewFile::create(named_);
    ASSERT_TRUE(created.ok()) << created.error().text;
    NewFile file = std::move(created.value());
    const std::string pieces[] = {"first ", "", std::string(300000, 'x'), " last"};
    for (const std::string& piece : pieces) {
        const auto wrote = file.write(piece);
        ASSERT_TRUE(wrote.ok()) << wrote.error().text;
    }
    ASSERT_TRUE(file.close().ok());
    EXPECT_EQ(qz::test::readBytes(named_), "first " + std::string(300000, 'x') + " last");

    // Once closed, neither a write nor a second close lands anywhere.
    const auto late = file.write("late");
    ASSERT_FALSE(late.ok());
    EXPECT_TRUE(endsWith(late.error().text, kClosed)) << late.error().text;
    EXPECT_FALSE(file.close().ok());
    EXPECT_EQ(qz::test::readBytes(named_).size(), 300011u);
}

TEST_F(NewFileTest, ADroppedFileIsClosedAndItsBytesKept) {
    {
        auto created = NewFile::create(named_);
        ASSERT_TRUE(created.ok()) << created.error().text;
        NewFile moved = std::move(created.value());  // the moved-from one closes nothing
        ASSERT_TRUE(moved.write("kept").ok());
    }
    EXPECT_EQ(qz::test::readBytes(named_), "kept");
    // Closed: the file can be removed and made again.
    fs::remove(named_);
    EXPECT_TRUE(NewFile::create(named_).ok());
}

TEST_F(NewFileTest, RefusesWhateverStandsAtThePathAndChangesNothing) {
    struct Case {
        const char* what;
        fs::path path;
        std::string tail;
        bool notFound;
    };
    qz::test::writeBytes(named_, "already here");
    std::vector<Case> cases = {
        {"an existing file", named_, kExists, false},
        {"an existing folder", dir_, kExists, false},
        {"a missing folder", dir_ / "missing" / "setup.exe", kNoFolder, true},
    };
#ifndef _WIN32
    // Links: the download must never write through one to another file.
    fs::create_symlink(named_, dir_ / "link-to-file");
    fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
    cases.push_back({"a link to a file", dir_ / "link-to-file", kExists, false});
    cases.push_back({"a dangling link", dir_ / "dangling", kExists, false});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto created = NewFile::create(c.path);
        ASSERT_FALSE(created.ok());
        EXPECT_TRUE(endsWith(created.error().text, c.tail)) << created.error().text;
        EXPECT_EQ(created.error().notFound, c.notFound);
    }
    EXPECT_EQ(qz::test::readBytes(named_), "already here");
    EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
}

#ifndef _WIN32
TEST_F(NewFileTest, IsReadableByItsOwnerAloneWhateverTheUmask) {
    const mode_t old = ::umask(0);
    auto created = NewFile::create(named_);
    ::umask(old);
    ASSERT_TRUE(created.ok()) << created.error().text;
    struct stat st {};
    ASSERT_EQ(::stat(named_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}
#endif

}  // namespace
