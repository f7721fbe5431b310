#include <gtest/gtest.h>

#include "core/daemon/daemon_lines.h"
#include "core/daemon/pairing.h"
#include "core/text.h"
#include "support/daemon_sim_fixture.h"
#include "support/peak_memory.h"

namespace {

using nlohmann::json;
using qz::core::PairLineReader;
using qz::test::DaemonSimTest;
using qz::test::RecordedEvent;

// Keeps the order of arrival, which the tests rely on when they index into the result. A payload
// that is not a string makes get throw, which fails the test.
std::vector<std::string> lineTexts(const std::vector<RecordedEvent>& events) {
    std::vector<std::string> lines;
    for (const auto& e : events) {
        if (e.name == "pair://line") lines.push_back(e.payload.get<std::string>());
    }
    return lines;
}

// pair://done exactly once, as the very last event, with a null payload.
void expectDoneOnceAtTheEnd(const std::vector<RecordedEvent>& events) {
    // back() on an empty vector is undefined, so this has to stop the helper. It returns from the
    // helper only; the calling test goes on.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "pair://done");
    EXPECT_TRUE(events.back().payload.is_null());
    int done = 0;
    for (const auto& e : events) done += e.name == "pair://done";
    EXPECT_EQ(done, 1);
}

// The comparison is exact. No profile, an empty one and "anniversary" give the bare command, while
// a different case or a leading blank makes another profile, which is passed on untrimmed.
TEST(PairArguments, OnlyAProfileOtherThanAnniversaryIsPassed) {
    using Args = std::vector<std::string>;
    const std::vector<std::pair<std::optional<std::string>, Args>> cases = {
        {std::nullopt, {"pair"}},
        {"", {"pair"}},
        {"anniversary", {"pair"}},
        {"classic_era", {"pair", "--profile", "classic_era"}},
        {"Anniversary", {"pair", "--profile", "Anniversary"}},
        {" anniversary", {"pair", "--profile", " anniversary"}},
    };
    for (const auto& [profile, expected] : cases) {
        EXPECT_EQ(qz::core::pairArguments(profile), expected) << profile.value_or("<none>");
    }
}

std::vector<std::string> readAll(const std::vector<std::string>& chunks) {
    std::vector<std::string> lines;
    PairLineReader reader([&](const std::string& l) { lines.push_back(l); });
    for (const auto& c : chunks) {
        // After a refused chunk finish still runs, so a reader that has met a bad line must
        // deliver nothing more from there either.
        if (!reader.feed(c)) break;
    }
    reader.finish();
    return lines;
}

TEST(PairLineReader, LinesDoNotDependOnHowTheOutputIsSplit) {
    // Holds a CRLF ending, a line of blanks, an empty line, wide and no-break spaces (U+3000,
    // U+00A0) around "mid", and a last line without a newline that only finish can deliver.
    const std::string out = "first\r\n \t \n\n  \xE3\x80\x80mid\xC2\xA0\n last";
    const std::vector<std::string> expected = {"first", "mid", "last"};
    EXPECT_EQ(readAll({out}), expected);
    // Both ends are included, so one piece may be empty. Some cuts fall between \r and \n or
    // inside the three bytes of U+3000, so a chunk cannot be checked or trimmed by itself.
    for (std::size_t cut = 0; cut <= out.size(); ++cut) {
        EXPECT_EQ(readAll({out.substr(0, cut), out.substr(cut)}), expected) << "cut at " << cut;
    }
    std::vector<std::string> bytes;
    for (char c : out) bytes.emplace_back(1, c);
    EXPECT_EQ(readAll(bytes), expected);
}

TEST(PairLineReader, StopsAtTheFirstLineThatIsNotUtf8) {
    // In the second case \xC3 wants a continuation byte but meets the newline. In the third the
    // character is cut off by the end of the output, which shows only in finish.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"one\n\xFF\ntwo\n", {"one"}},
        {"one\ntw\xC3\n", {"one"}},
        {"one\nlast without newline \xE2\x82", {"one"}},
        {"\xC3\xA9t\xC3\xA9\n", {"\xC3\xA9t\xC3\xA9"}},
    };
    for (const auto& [out, expected] : cases) EXPECT_EQ(readAll({out}), expected);
}

TEST(PairLineReader, StopsAtALineLongerThanTheLimit) {
    using qz::core::kMaxPairLineBytes;
    const std::string longest(kMaxPairLineBytes, 'x');
    const std::string tooLong(kMaxPairLineBytes + 1, 'x');
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
        {{"one\n", longest + "\r\n", "two\n"}, {"one", longest, "two"}},
        {{"one\n", longest, "\r", "\n", "two"}, {"one", longest, "two"}},
        {{"one\n", tooLong + "\ntwo\n"}, {"one"}},
        {{"one\n", tooLong, "\ntwo\n"}, {"one"}},  // refused before its line ending comes
        {{"one\n", tooLong}, {"one"}},             // and at the end of the output
    };
    for (const auto& [chunks, expected] : cases) EXPECT_EQ(readAll(chunks), expected) << chunks.size();
}

TEST(TrimUnicodeWhitespace, RemovesEveryWhiteSpaceCharacterAtBothEnds) {
    using qz::core::trimUnicodeWhitespace;
    EXPECT_EQ(trimUnicodeWhitespace("\x0B\x0C\r\xC2\x85 x y\xE2\x80\xA8\xE2\x80\xAF\xE3\x80\x80"), "x y");
    EXPECT_EQ(trimUnicodeWhitespace("\xE2\x80\x8B"
                                    "zero width stays\xE2\x80\x8B"),
              "\xE2\x80\x8B"
              "zero width stays\xE2\x80\x8B");  // U+200B is not white space
    EXPECT_EQ(trimUnicodeWhitespace(" \t "), "");
    // Bytes that are not UTF-8 are kept and never read past: a lone lead
    // byte at either end, a cut-off wide space.
    EXPECT_EQ(trimUnicodeWhitespace(" \xE2 x \xE3\x80"), "\xE2 x \xE3\x80");
    EXPECT_EQ(trimUnicodeWhitespace("\x80\xC2\x85"), "\x80");
}

class RunPair : public DaemonSimTest {};

TEST_F(RunPair, StreamsAnApprovedPairingAndRecordsItInConfig) {
    // Keys that are there beforehand, one of them nested, must survive when "paired" is added.
    qz::test::writeBytes(dataFolder() / "config.json", R"({"channel":"dev","daemonKey":{"a":1}})");
    scenario({{"pairDelaySeconds", 0}});
    const auto answer = qz::core::runPair(services_, std::nullopt);
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_TRUE(answer.value.is_null());

    const auto events = events_.waitForDone();
    expectDoneOnceAtTheEnd(events);
    const auto lines = lineTexts(events);
    ASSERT_EQ(lines.size(), 4u);  // log, pairing_started, log, paired; the blank line is skipped
    const json started = json::parse(lines[1]);
    EXPECT_EQ(started["event"], "pairing_started");
    EXPECT_EQ(started["code"], "QZV-7K4M");
    EXPECT_EQ(json::parse(lines[3]), (json{{"event", "paired"}, {"ok", true}, {"profile", "anniversary"}}));

    const json config = json::parse(qz::test::readBytes(dataFolder() / "config.json"));
    EXPECT_EQ(config["paired"], true);
    EXPECT_EQ(config["channel"], "dev");
    EXPECT_EQ(config["daemonKey"], (json{{"a", 1}}));
}

TEST_F(RunPair, TerminalLinesOfRefusalAndRetirement) {
    const std::vector<std::pair<std::string, std::string>> cases = {{"refuse", "error"}, {"retire", "retired"}};
    for (const auto& [mode, event] : cases) {
        scenario({{"pairing", mode}, {"pairDelaySeconds", 0}});
        qz::test::EventRecorder recorder;
        services_.emitEvent = [&](const std::string& n, const json& p) { recorder.emit(n, p); };
        ASSERT_TRUE(qz::core::runPair(services_, "classic_era").ok);
        const auto lines = lineTexts(recorder.waitForDone());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(json::parse(lines.back())["event"], event) << mode;
        EXPECT_EQ(json::parse(lines[1])["profile"], "classic_era");
    }
}

TEST_F(RunPair, OutputSplitAcrossReadsWithCrLfBlanksAndNoFinalNewline) {
    scenario({{"scripted",
               {{"pair", {{"stdout", {"fir", "st\r", "\n", "   \n", "\t\r\n", "la", "st"}}, {"pauseMs", 40}}}}}});
    ASSERT_TRUE(qz::core::runPair(services_, std::nullopt).ok);
    const auto events = events_.waitForDone();
    expectDoneOnceAtTheEnd(events);
    EXPECT_EQ(lineTexts(events), (std::vector<std::string>{"first", "last"}));
}

TEST_F(RunPair, ANonUtf8LineEndsTheLinesButDoneStillFollowsTheExit) {
    // The bytes c3 28 are not UTF-8, as 28 is no continuation byte. "two" is valid but comes after
    // the bad line, so it is not emitted.
    scenario({{"scripted", {{"pair", {{"stdout", {"one\n", {{"hex", "c328 0a"}}, "two\n"}}, {"pauseMs", 20}}}}}});
    ASSERT_TRUE(qz::core::runPair(services_, std::nullopt).ok);
    const auto events = events_.waitForDone();
    expectDoneOnceAtTheEnd(events);
    EXPECT_EQ(lineTexts(events), (std::vector<std::string>{"one"}));
}

TEST_F(RunPair, AChildThatExitsAtOnceYieldsOnlyDone) {
    scenario({{"faults", {{"pair", "silent"}}}});
    ASSERT_TRUE(qz::core::runPair(services_, std::nullopt).ok);
    const auto events = events_.waitForDone();
    ASSERT_EQ(events.size(), 1u);
    expectDoneOnceAtTheEnd(events);
}

TEST_F(RunPair, DoneFollowsTheExitEvenWhenAHelperHoldsTheOutputOpen) {
    scenario({{"faults", {{"pair", "leak-output"}}}, {"leakSeconds", 30}, {"pairDelaySeconds", 0}});
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(qz::core::runPair(services_, std::nullopt).ok);
    const auto events = events_.waitForDone();
    // The limit lies below the helper's 30 seconds, so a runPair that waited for the output to
    // close would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    expectDoneOnceAtTheEnd(events);
    EXPECT_EQ(json::parse(lineTexts(events).back()).value("event", ""), "paired");
}

TEST_F(RunPair, DoneFollowsTheExitWhileAHelperKeepsWritingToTheOutput) {
    // A line every 50 ms for half a minute: no read ever times out. Done
    // still comes while the helper is at it, and the worker's closed pipe
    // ends the helper at its next write.
    scenario(
        {{"faults", {{"pair", "leak-output"}}}, {"leakSeconds", 30}, {"leakWriteMs", 50}, {"pairDelaySeconds", 0}});
    ASSERT_TRUE(qz::core::runPair(services_, std::nullopt).ok);
    const auto events = events_.waitForDone();
    const auto helpers = leakedHelpers();
    ASSERT_EQ(helpers.size(), 1u);
    expectDoneOnceAtTheEnd(events);
    const auto lines = lineTexts(events);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[debug] helper still running"), lines.end());
    ASSERT_TRUE(qz::test::eventually([&] { return !leakedHelperEnd(helpers[0]).empty(); }))
        << "the helper's output is still open";
    EXPECT_EQ(leakedHelperEnd(helpers[0]), "cut off") << "done waited for the helper to end";
}

TEST_F(RunPair, OutputThatNeverEndsALineStopsAtTheLineLimit) {
    // 256 MiB without a line ending, then the usual lines (the first one
    // continues it): nothing is emitted, the reading stops at the limit and
    // memory grows by about the limit, not by the output.
    using qz::test::kMiB;
    scenario({{"faults", {{"pair", "flood-line"}}}, {"floodBytes", 256 * kMiB}, {"pairDelaySeconds", 0}});
    const qz::test::PeakMemory peak;
    ASSERT_TRUE(peak.started());
    ASSERT_TRUE(qz::core::runPair(services_, std::nullopt).ok);
    const auto events = events_.waitForDone();
    expectDoneOnceAtTheEnd(events);
    EXPECT_EQ(events.size(), 1u) << "a line past the limit, or one after it, was emitted";
    if (qz::test::PeakMemory::measuresTheProgram()) {
        EXPECT_LT(peak.growth(), 8 * qz::core::kMaxPairLineBytes) << "peak grew by " << peak.growth() / kMiB << " MiB";
    }
}

TEST_F(RunPair, AnswersBeforeThePairingEnds) {
    // The member takes their time: run_pair must not wait for them.
    scenario({{"scripted",
               {{"pair",
                 {{"stdout", {"{\"event\":\"pairing_started\",\"code\":\"X\"}\n", "done\n"}}, {"pauseMs", 1500}}}}}});
    ASSERT_TRUE(qz::core::runPair(services_, std::nullopt).ok);
    for (const auto& e : events_.snapshot()) EXPECT_NE(e.name, "pair://done");
    expectDoneOnceAtTheEnd(events_.waitForDone());
}

TEST_F(RunPair, LaunchFailuresRejectAndEmitNothing) {
    std::filesystem::remove(daemon_);
    EXPECT_EQ(qz::core::runPair(services_, std::nullopt).error, "failed to launch daemon: program not found");
    // The program is still missing, yet the answer names the folder: it is resolved before the
    // launch is tried.
    services_.resourceFolder = [] { return qz::core::Outcome<std::filesystem::path>::failure("gone"); };
    EXPECT_EQ(qz::core::runPair(services_, "classic_era").error, "cannot resolve daemon resource: gone");
    EXPECT_TRUE(events_.snapshot().empty());
}

}  // namespace
