// The single-instance lock's folder on POSIX: the session's runtime folder,
// else a folder of this user's own in the shared temporary folder, which a
// folder planted there by someone else never replaces.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/instance_folder.h"

namespace {

namespace fs = std::filesystem;

// Holds an environment variable at a value for the object's lifetime and then puts the old state
// back. Nullopt means unset, which is kept apart from an empty value both when setting and when
// restoring.
class EnvVar {
public:
    EnvVar(const char* name, const std::optional<std::string>& value) : name_(name) {
        // Copied before the variable changes, because setenv and unsetenv may invalidate the
        // pointer getenv returned.
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~EnvVar() {
        if (saved_) ::setenv(name_.c_str(), saved_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> saved_;
};

class InstanceFolderPosix : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qz-instance-folder-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        tmp_.emplace("TMPDIR", root_.string());
    }
    void TearDown() override {
        // TMPDIR is restored before the folder it names is removed.
        tmp_.reset();
        fs::remove_all(root_);
    }
    // For effective user id 1000 this is quorvane-1000 under the test's own TMPDIR.
    fs::path ownFolder() const { return root_ / ("quorvane-" + std::to_string(::geteuid())); }

    fs::path root_;
    // Optional because its value is known only once SetUp has made the folder.
    std::optional<EnvVar> tmp_;
};

TEST_F(InstanceFolderPosix, TheRuntimeFolderWhenTheSessionHasOne) {
    const fs::path runtime = root_ / "runtime";
    fs::create_directory(runtime);
    EnvVar env("XDG_RUNTIME_DIR", runtime.string());
    const auto folder = qz::platform::instanceLockFolder();
    ASSERT_TRUE(folder.ok()) << folder.error();
    EXPECT_EQ(folder.value(), runtime);
    EXPECT_FALSE(fs::exists(ownFolder()));
}

TEST_F(InstanceFolderPosix, WithoutARuntimeFolderAPrivateFolderInTheTemporaryFolder) {
    // Unset, relative, or naming nothing: each falls back the same way.
    for (const std::optional<std::string>& runtime :
         {std::optional<std::string>(), std::optional<std::string>("relative/run"),
          std::optional<std::string>((root_ / "missing").string()), std::optional<std::string>("")}) {
        // The first pass finds no private folder, and the later three find the one it left, so
        // reusing an existing folder of mode 0700 is covered as well.
        EnvVar env("XDG_RUNTIME_DIR", runtime);
        const auto folder = qz::platform::instanceLockFolder();
        ASSERT_TRUE(folder.ok()) << folder.error();
        EXPECT_EQ(folder.value(), ownFolder());
        struct stat st {};
        ASSERT_EQ(::stat(ownFolder().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

TEST_F(InstanceFolderPosix, AFolderOthersCanEnterOrALinkIsRefused) {
    EnvVar env("XDG_RUNTIME_DIR", std::nullopt);
    // The mode is set by a separate chmod because the umask could strip bits from a new folder,
    // and under 077 it would come out private.
    fs::create_directory(ownFolder());
    ::chmod(ownFolder().c_str(), 0777);
    const auto open = qz::platform::instanceLockFolder();
    ASSERT_FALSE(open.ok());
    EXPECT_EQ(open.error(), ownFolder().string() + " is not a private folder of this user");

    // The path must be free before the link can take its place.
    fs::remove(ownFolder());
    fs::create_directory(root_ / "elsewhere");
    fs::create_directory_symlink(root_ / "elsewhere", ownFolder());
    EXPECT_FALSE(qz::platform::instanceLockFolder().ok());
}

}  // namespace
