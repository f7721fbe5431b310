// The shell's own calls as the page makes them over the web channel: app
// facts from the configuration, live window queries, and the event facility
// (listener ids, and emitted events reaching the page).
#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "core/commands/dispatcher.h"
#include "shell/command_router.h"
#include "shell/desktop_notifications.h"
#include "shell/page_channel.h"
#include "shell/shell_calls.h"
#include "shell/updater_facility.h"
#include "support/page_side.h"
#include "support/shell_config_fixture.h"

namespace {

using qz::core::Json;
using qz::shelltest::PageSide;

class ShellCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        config_ = std::make_shared<const qz::core::ShellConfig>(qz::shelltest::builtShellConfig());
        router_ = std::make_unique<qz::shell::CommandRouter>(config_, std::make_shared<qz::core::Dispatcher>());
        channel_ = std::make_unique<qz::shell::PageChannel>(
            [this](const std::string& command, const Json& args, qz::core::Reply reply) {
                router_->route(command, args, std::move(reply));
            });
        notifications_ = std::make_unique<qz::shell::DesktopNotifications>(QStringLiteral("test"), [] {});
        calls_ = std::make_unique<qz::shell::ShellCalls>(*config_, &window_, notifications_.get());
        router_->setShellCalls(calls_.get());
        page_ = std::make_unique<PageSide>(*channel_);
        window_.resize(320, 200);
    }

    // The call's value; a failed call fails the test.
    Json value(const std::string& command, const std::string& args = "{}") {
        const auto reply = page_->call(command, args);
        EXPECT_TRUE(reply) << command << ": no reply";
        if (!reply) return Json();
        EXPECT_TRUE(reply->ok) << command << ": " << reply->error;
        return reply->ok ? Json::parse(reply->json) : Json();
    }

    std::shared_ptr<const qz::core::ShellConfig> config_;
    std::unique_ptr<qz::shell::CommandRouter> router_;
    std::unique_ptr<qz::shell::PageChannel> channel_;
    std::unique_ptr<qz::shell::DesktopNotifications> notifications_;
    std::unique_ptr<qz::shell::ShellCalls> calls_;
    std::unique_ptr<PageSide> page_;
    QWidget window_;
};

TEST_F(ShellCallsTest, TheVersionIsTheBuildsAndTheWindowQueriesFollowTheWindow) {
    EXPECT_EQ(value("app|version"), config_->version);

    EXPECT_EQ(value("window|is_visible"), false);
    window_.show();
    ASSERT_TRUE(qz::shelltest::runEventsUntil([&] { return window_.isVisible(); }));
    EXPECT_EQ(value("window|is_visible"), true);
    window_.showMinimized();
    ASSERT_TRUE(qz::shelltest::runEventsUntil([&] { return window_.isMinimized(); }));
    EXPECT_EQ(value("window|is_minimized"), true);
    window_.hide();
    EXPECT_EQ(value("window|is_visible"), false);
}

TEST_F(ShellCallsTest, ListenersGetDistinctIdsAndNeedAnEventName) {
    const Json first = value("event|listen", R"({"event":"pair://line"})");
    const Json second = value("event|listen", R"({"event":"pair://line"})");
    ASSERT_TRUE(first.is_number_integer() && second.is_number_integer()) << first << " " << second;
    EXPECT_NE(first, second);
    EXPECT_EQ(value("event|unlisten", R"({"event":"pair://line","id":)" + first.dump() + "}"), nullptr);

    for (const char* args : {"{}", R"({"event":""})", R"({"event":7})", "not json", "[1,2]"}) {
        const auto reply = page_->call("event|listen", args);
        ASSERT_TRUE(reply) << args;
        EXPECT_FALSE(reply->ok) << args;
        EXPECT_EQ(reply->error, "event|listen: missing event name") << args;
    }
}

TEST_F(ShellCallsTest, EventsTheHostEmitsReachThePageWithTheirPayload) {
    channel_->emitEvent("pair://line", Json{{"line", "{\"event\":\"pairing_started\"}"}});
    channel_->eventSender()("pair://done", Json());
    ASSERT_TRUE(qz::shelltest::runEventsUntil([&] { return page_->events().size() == 2; }));
    EXPECT_EQ(page_->events()[0].name, "pair://line");
    EXPECT_EQ(Json::parse(page_->events()[0].payloadJson), (Json{{"line", "{\"event\":\"pairing_started\"}"}}));
    EXPECT_EQ(page_->events()[1].name, "pair://done");
    EXPECT_EQ(page_->events()[1].payloadJson, "null");
}

TEST_F(ShellCallsTest, TheShellAnswersExactlyTheGrantedCallsOnTheTablesThreads) {
    const auto noEvents = [](const std::string&, const Json&) {};
    // Before the updater facility is added, its calls are granted but unanswered.
    EXPECT_EQ(calls_->registrationFaults(),
              (std::vector<std::string>{"updater|check is granted but not answered",
                                        "updater|download_and_install is granted but not answered"}));

    qz::shell::registerUpdaterFacility(*calls_, *config_, noEvents, [] {});
    EXPECT_EQ(calls_->registrationFaults(), std::vector<std::string>{}) << "the shell as the program builds it";

    // A call that is not granted is a fault; a call of the UI thread may be
    // answered later (as a notification is, when its service replies).
    const auto nothing = [](const Json&, const qz::core::Reply& reply) { reply(qz::core::CommandResult::success()); };
    calls_->addAsync("window|set_title", nothing);
    calls_->addAsync("window|is_visible", nothing);
    EXPECT_EQ(calls_->registrationFaults(),
              (std::vector<std::string>{"window|set_title is answered but not granted"}));
}

}  // namespace
