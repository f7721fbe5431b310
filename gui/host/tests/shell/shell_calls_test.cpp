// The shell's own calls as the page makes them over the web channel: app
// facts from the configuration, live window queries, and the event facility
// (listener ids, and emitted events reaching the page).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/command_router.h"
#include "shell/shell_calls.h"
#include "shell/updater_facility.h"
#include "support/routed_shell.h"

namespace {

using qz::core::Json;

class ShellCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        shell_ = std::make_unique<qz::shelltest::RoutedShell>();
        shell_->window.resize(320, 200);
    }

    // The call's value; a failed call fails the test.
    Json value(const std::string& command, const std::string& args = "{}") {
        const auto reply = shell_->page->call(command, args);
        EXPECT_TRUE(reply) << command << ": no reply";
        if (!reply) return Json();
        EXPECT_TRUE(reply->ok) << command << ": " << reply->error;
        return reply->ok ? Json::parse(reply->json) : Json();
    }

    std::unique_ptr<qz::shelltest::RoutedShell> shell_;
};

TEST_F(ShellCallsTest, TheVersionIsTheBuildsAndTheWindowQueriesFollowTheWindow) {
    EXPECT_EQ(value("app|version"), shell_->config->version);

    EXPECT_EQ(value("window|is_visible"), false);
    shell_->window.show();
    ASSERT_TRUE(qz::shelltest::runEventsUntil([&] { return shell_->window.isVisible(); }));
    EXPECT_EQ(value("window|is_visible"), true);
    shell_->window.showMinimized();
    ASSERT_TRUE(qz::shelltest::runEventsUntil([&] { return shell_->window.isMinimized(); }));
    EXPECT_EQ(value("window|is_minimized"), true);
    shell_->window.hide();
    EXPECT_EQ(value("window|is_visible"), false);
}

TEST_F(ShellCallsTest, ListenersGetDistinctIdsAndNeedAnEventName) {
    const Json first = value("event|listen", R"({"event":"pair://line"})");
    const Json second = value("event|listen", R"({"event":"pair://line"})");
    ASSERT_TRUE(first.is_number_integer() && second.is_number_integer()) << first << " " << second;
    EXPECT_NE(first, second);
    EXPECT_EQ(value("event|unlisten", R"({"event":"pair://line","id":)" + first.dump() + "}"), nullptr);

    for (const char* args : {"{}", R"({"event":""})", R"({"event":7})", "not json", "[1,2]"}) {
        const auto reply = shell_->page->call("event|listen", args);
        ASSERT_TRUE(reply) << args;
        EXPECT_FALSE(reply->ok) << args;
        EXPECT_EQ(reply->error, "event|listen: missing event name") << args;
    }
}

TEST_F(ShellCallsTest, EventsTheHostEmitsReachThePageWithTheirPayload) {
    shell_->channel->emitEvent("pair://line", Json{{"line", "{\"event\":\"pairing_started\"}"}});
    shell_->channel->eventSender()("pair://done", Json());
    ASSERT_TRUE(qz::shelltest::runEventsUntil([&] { return shell_->page->events().size() == 2; }));
    EXPECT_EQ(shell_->page->events()[0].name, "pair://line");
    EXPECT_EQ(Json::parse(shell_->page->events()[0].payloadJson), (Json{{"line", "{\"event\":\"pairing_started\"}"}}));
    EXPECT_EQ(shell_->page->events()[1].name, "pair://done");
    EXPECT_EQ(shell_->page->events()[1].payloadJson, "null");
}

TEST_F(ShellCallsTest, TheShellAnswersExactlyTheGrantedCallsOnTheTablesThreads) {
    const auto noEvents = [](const std::string&, const Json&) {};
    // Before the updater facility is added, its calls are granted but unanswered.
    EXPECT_EQ(shell_->calls->registrationFaults(),
              (std::vector<std::string>{"updater|check is granted but not answered",
                                        "updater|download_and_install is granted but not answered"}));

    qz::shell::registerUpdaterFacility(*shell_->calls, *shell_->config, noEvents, [] {});
    EXPECT_EQ(shell_->calls->registrationFaults(), std::vector<std::string>{}) << "the shell as the program builds it";

    // A call that is not granted is a fault; a call of the UI thread may be
    // answered later (as a notification is, when its service replies).
    const auto nothing = [](const Json&, const qz::core::Reply& reply) { reply(qz::core::CommandResult::success()); };
    shell_->calls->addAsync("window|set_title", nothing);
    shell_->calls->addAsync("window|is_visible", nothing);
    EXPECT_EQ(shell_->calls->registrationFaults(),
              (std::vector<std::string>{"window|set_title is answered but not granted"}));
}

}  // namespace
