// The channel's call path on its own: whatever thread answers a call, and
// whenever, the page gets one answer, in the envelope it parses, and an
// answer that comes after the channel is gone goes nowhere.
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "shell/page_channel.h"
#include "support/page_side.h"

namespace qz::shelltest {
namespace {

using core::CommandResult;
using core::Json;

TEST(PageChannelTest, AnswersFromAWorkerThreadReachThePageAsTheCallsOwnResponse) {
    std::vector<std::thread> workers;
    shell::PageChannel channel([&workers](const std::string& command, const Json& args, core::Reply reply) {
        workers.emplace_back([command, args, reply = std::move(reply)] {
            if (command == "echo") reply(CommandResult::success(args));
            else if (command == "nothing") reply(CommandResult::success(Json()));
            else reply(CommandResult::failure("unknown command: " + command));
        });
    });
    PageSide page(channel);

    const auto echoed = page.call("echo", R"({"text":"Jörg \"quoted\"","n":[1,2]})");
    ASSERT_TRUE(echoed);
    EXPECT_TRUE(echoed->ok);
    EXPECT_EQ(Json::parse(echoed->json), Json::parse(R"({"text":"Jörg \"quoted\"","n":[1,2]})"));

    const auto empty = page.call("nothing");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->ok);
    EXPECT_EQ(empty->json, "null");

    const auto refused = page.call("bogus");
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->ok);
    EXPECT_EQ(refused->error, "unknown command: bogus");

    for (auto& w : workers) w.join();
}

TEST(PageChannelTest, AnAnswerGivenBeforeTheCallReturnsReachesThePage) {
    // Calls the router answers at once, on the channel's own thread, finish
    // their future before the channel hands it over.
    shell::PageChannel channel([](const std::string& command, const Json&, core::Reply reply) {
        if (command == "version") reply(CommandResult::success(Json("1.2.3")));
        else reply(CommandResult::failure("unknown command: " + command));
    });
    PageSide page(channel);
    const auto version = page.call("version");
    ASSERT_TRUE(version);
    EXPECT_TRUE(version->ok);
    EXPECT_EQ(Json::parse(version->json), "1.2.3");
    const auto refused = page.call("nope");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->error, "unknown command: nope");
}

TEST(PageChannelTest, AnAnswerAfterTheChannelIsGoneIsDropped) {
    core::Reply late;
    {
        shell::PageChannel channel(
            [&late](const std::string&, const Json&, core::Reply reply) { late = std::move(reply); });
        PageSide page(channel);
        const int id = page.send("slow");
        runEventsFor(std::chrono::milliseconds(50));
        EXPECT_FALSE(page.answered(id));
    }
    ASSERT_TRUE(late);
    std::thread([&late] { late(CommandResult::success(Json("too late"))); }).join();
    runEventsFor(std::chrono::milliseconds(50));  // a continuation posted to a gone channel would run here
}

}  // namespace
}  // namespace qz::shelltest
