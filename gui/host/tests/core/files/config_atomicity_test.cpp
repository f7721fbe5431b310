// config.json is replaced in one step: a reader never sees it torn, empty or
// missing, whether another process rewrites it at the same moment or the
// writing process dies at any point.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <thread>

#include "core/files/data_files.h"
#include "support/file_test_support.h"

namespace fs = std::filesystem;

namespace {

// Large enough that a non-atomic write would be caught part-way.
std::string versionText(char fill, size_t size) {
    std::string text = "{\"version\":\"";
    text.append(size, fill);
    return text + "\"}\n";
}

class ConfigAtomicityTest : public ::testing::Test {
protected:
    qz::test::ScratchFolder scratch;
    fs::path data = scratch / "Quorvane";
    qz::test::EnvOverride env{"APPDATA", scratch.path().string()};
};

}  // namespace

TEST_F(ConfigAtomicityTest, ReadsSeeOneWholeVersionWhileAnotherProcessRewritesTheFile) {
    const std::string ours = versionText('a', 40000);
    const std::string theirs = versionText('b', 60000);
    ASSERT_TRUE(qz::core::writeConfig(ours).ok);
    qz::test::writeBytes(scratch / "theirs.txt", theirs);

    qz::test::HelperProcess daemon(
        {QZ_CONFIG_CHURN_PATH, "rewrite", (data / "config.json").string(), (scratch / "theirs.txt").string()});
    ASSERT_TRUE(daemon.started());
    ASSERT_EQ(daemon.readLine(), "ready");

    // A reader of our own runs beside both writers, so reads fall inside
    // writes; every read must be one whole version.
    std::atomic<bool> stop{false};
    std::atomic<int> sawOurs{0}, sawTheirs{0}, reads{0};
    std::string firstTorn;
    std::thread reader([&] {
        while (!stop) {
            const auto read = qz::core::readConfig();
            const std::string text = read.ok ? read.value.get<std::string>() : "error: " + read.error;
            ++reads;
            if (text == ours) ++sawOurs;
            else if (text == theirs) ++sawTheirs;
            else if (firstTorn.empty()) firstTorn = text.empty() ? "(empty)" : text.substr(0, 40) + "...";
        }
    });
    for (int i = 0; i < 3000 && (i < 400 || sawOurs < 20); ++i) {
        const auto written = qz::core::writeConfig(ours);
        if (!written.ok) ADD_FAILURE() << written.error;
        const auto read = qz::core::readConfig();
        if (!read.ok || (read.value != ours && read.value != theirs)) ADD_FAILURE() << "torn read after write " << i;
    }
    stop = true;
    reader.join();
    std::printf("reads: %d (%d of ours, %d of theirs)\n", reads.load(), sawOurs.load(), sawTheirs.load());
    EXPECT_EQ(firstTorn, "");
    // Both writers really raced.
    EXPECT_GT(sawOurs, 0);
    EXPECT_GT(sawTheirs, 0);
}

TEST_F(ConfigAtomicityTest, AWriterKilledAtAnyPointLeavesTheOldOrTheNewText) {
    const std::string a = versionText('a', 250000);
    const std::string b = versionText('b', 150000);
    qz::test::writeBytes(scratch / "a.txt", a);
    qz::test::writeBytes(scratch / "b.txt", b);
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> pauseMicros(0, 20000);

    for (int round = 0; round < 40; ++round) {
        qz::test::HelperProcess writer(
            {QZ_CONFIG_CHURN_PATH, "write-config", (scratch / "a.txt").string(), (scratch / "b.txt").string()});
        ASSERT_TRUE(writer.started());
        ASSERT_EQ(writer.readLine(), "ready");
        std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros(random)));
        writer.kill(SIGKILL);

        const auto read = qz::core::readConfig();
        ASSERT_TRUE(read.ok) << read.error;
        const std::string text = read.value.get<std::string>();
        ASSERT_TRUE(text == a || text == b) << "round " << round << ": " << text.size() << " bytes";
    }
}
