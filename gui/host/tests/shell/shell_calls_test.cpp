// The shell's own calls as the page makes them over the web channel: app
// facts from the configuration, live window queries, the event facility
// (listener ids, and emitted events reaching the page), and the argument
// rule they share with the host commands.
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

TEST_F(ShellCallsTest, ListenersGetDistinctIds) {
    const Json first = value("event|listen", R"({"event":"pair://line"})");
    const Json second = value("event|listen", R"({"event":"pair://line"})");
    ASSERT_TRUE(first.is_number_integer() && second.is_number_integer()) << first << " " << second;
    EXPECT_NE(first, second);
    EXPECT_EQ(value("event|unlisten", R"({"event":"pair://line","id":)" + first.dump() + "}"), nullptr);
}

// The shell calls' arguments are checked as the host commands' are, with the
// same texts, before the call runs: on the UI thread or, for the updater's,
// on the worker the router starts (a refused call never reaches the network).
TEST_F(ShellCallsTest, AMissingOrMistypedArgumentIsRefusedWithTheCommandsTexts) {
    qz::shell::registerUpdaterFacility(
        *shell_->calls, *shell_->config, [](const std::string&, const Json&) {}, [] {});
    const struct {
        const char* call;
        const char* args;
        const char* error;
    } cases[] = {
        {"event|listen", "{}", "command event|listen missing required key event"},
        {"event|listen", "not json", "command event|listen missing required key event"},
        {"event|listen", "[1,2]", "command event|listen missing required key event"},
        {"event|listen", R"({"event":7})",
         "invalid args `event` for command `event|listen`: invalid type: integer `7`, expected a string"},
        {"event|listen", R"({"event":""})", "event|listen: missing event name"},
        {"event|unlisten", R"({"event":"pair://line"})", "command event|unlisten missing required key id"},
        {"event|unlisten", R"({"event":"pair://line","id":"1"})",
         "invalid args `id` for command `event|unlisten`: invalid type: string \"1\", expected an integer"},
        {"event|unlisten", R"({"event":"pair://line","id":1.5})",
         "invalid args `id` for command `event|unlisten`: invalid type: floating point `1.5`, expected an integer"},
        {"notification|notify", R"({"title":"t"})", "command notification|notify missing required key body"},
        {"notification|notify", R"({"title":null,"body":"b"})",
         "invalid args `title` for command `notification|notify`: invalid type: null, expected a string"},
        {"updater|download_and_install", "{}", "command updater|download_and_install missing required key version"},
        {"updater|download_and_install", R"({"version":70})",
         "invalid args `version` for command `updater|download_and_install`: invalid type: integer `70`, expected a "
         "string"},
        {"updater|download_and_install", R"({"version":"0.2.70","events":true})",
         "invalid args `events` for command `updater|download_and_install`: invalid type: boolean `true`, expected an "
         "integer"},
    };
    for (const auto& c : cases) {
        const auto reply = shell_->page->call(c.call, c.args);
        ASSERT_TRUE(reply) << c.call << " " << c.args << ": no reply";
        EXPECT_FALSE(reply->ok) << c.call << " " << c.args;
        EXPECT_EQ(reply->error, c.error) << c.call << " " << c.args;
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

TEST_F(ShellCallsTest, TheShellAnswersExactlyTheGrantedCalls) {
    const auto noEvents = [](const std::string&, const Json&) {};
    // Before the updater facility is added, its calls are granted but unanswered.
    EXPECT_EQ(shell_->calls->registrationFaults(),
              (std::vector<std::string>{"updater|check is granted but not answered",
                                        "updater|download_and_install is granted but not answered"}));

    qz::shell::registerUpdaterFacility(*shell_->calls, *shell_->config, noEvents, [] {});
    EXPECT_EQ(shell_->calls->registrationFaults(), std::vector<std::string>{}) << "the shell as the program builds it";

    // A call that is not granted is a fault, and is not answered.
    const auto nothing = [](const Json&) { return qz::core::CommandResult::success(); };
    shell_->calls->add("window|set_title", nothing);
    EXPECT_EQ(shell_->calls->registrationFaults(),
              (std::vector<std::string>{"window|set_title is answered but not granted"}));
    EXPECT_FALSE(shell_->calls->find("window|set_title"));
}

}  // namespace
