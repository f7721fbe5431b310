// Command routing as the page meets it through the web channel: shell calls
// pass the permission list first, host commands go to the dispatcher, the
// commands the table marks as blocking run off the UI thread so they never
// hold up the window, and every refusal carries the text the page shows.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

#include "core/commands/command_handlers.h"
#include "core/commands/dispatcher.h"
#include "shell/command_router.h"
#include "shell/shell_calls.h"
#include "support/routed_shell.h"

namespace {

using qz::core::CommandResult;
using qz::core::Json;

class CommandRouterTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto dispatcher = std::make_shared<qz::core::Dispatcher>();
        // is_dev_build runs on the UI thread by the table, run_daemon on one of its own.
        dispatcher->setHandler("is_dev_build", qz::core::syncHandler([this](const Json&) {
                                   devBuildThread_ = std::this_thread::get_id();
                                   return CommandResult::success(true);
                               }));
        dispatcher->setHandler("run_daemon", qz::core::syncHandler([this, gate = gate_](const Json& args) {
                                   runDaemonThread_ = std::this_thread::get_id();
                                   gate.wait();
                                   return CommandResult::success(args.at("args"));
                               }));
        dispatcher->setHandler("read_log", qz::core::syncHandler([](const Json& args) {
                                   return CommandResult::success("log " + args.at("name").get<std::string>());
                               }));
        shell_ = std::make_unique<qz::shelltest::RoutedShell>(dispatcher);
    }
    void TearDown() override {
        // A run_daemon still waiting is let go before the fixture's members go.
        if (!released_) release_.set_value();
    }
    void releaseRunDaemon() {
        released_ = true;
        release_.set_value();
    }

    std::unique_ptr<qz::shelltest::RoutedShell> shell_;
    std::promise<void> release_;
    std::shared_future<void> gate_ = release_.get_future().share();
    bool released_ = false;
    std::thread::id devBuildThread_, runDaemonThread_;
};

TEST_F(CommandRouterTest, RefusalsCarryTheTextThePageShows) {
    struct Case {
        const char* command;
        const char* args;
        const char* error;
    };
    const Case cases[] = {
        // Window-changing, opener and dialog calls of the shell are never granted.
        {"window|show", "{}", "Command window|show not allowed by ACL"},
        {"window|set_size", "{\"width\":10}", "Command window|set_size not allowed by ACL"},
        {"opener|open_url", "{\"url\":\"https://example.org\"}", "Command opener|open_url not allowed by ACL"},
        {"dialog|open", "{}", "Command dialog|open not allowed by ACL"},
        {"process|relaunch", "{}", "Command process|relaunch not allowed by ACL"},
        // Host commands: exact names only, arguments checked before the handler.
        {"no_such_command", "{}", "Command no_such_command not found"},
        {"Read_Status", "{}", "Command Read_Status not found"},
        {"read_log", "{}", "command read_log missing required key name"},
        {"read_log", "{\"name\":5}",
         "invalid args `name` for command `read_log`: invalid type: integer `5`, expected a string"},
        // A command of the table this dispatcher has no handler for.
        {"open_url", "{\"url\":\"https://example.org\"}", "Command open_url not found"},
    };
    for (const auto& c : cases) {
        const auto reply = shell_->page->call(c.command, c.args);
        ASSERT_TRUE(reply) << c.command << ": no reply";
        EXPECT_FALSE(reply->ok) << c.command;
        EXPECT_EQ(reply->error, c.error) << c.command << " " << c.args;
    }
}

TEST_F(CommandRouterTest, GrantedCallsReachTheShellAndHostCommandsTheDispatcher) {
    const auto version = shell_->page->call("app|version");
    ASSERT_TRUE(version && version->ok) << (version ? version->error : "no reply");
    EXPECT_EQ(Json::parse(version->json), shell_->config->version);

    const auto log = shell_->page->call("read_log", "{\"name\":\"daemon.log\"}");
    ASSERT_TRUE(log && log->ok) << (log ? log->error : "no reply");
    EXPECT_EQ(Json::parse(log->json), "log daemon.log");
}

TEST_F(CommandRouterTest, AGrantedCallTheShellDoesNotAnswerIsNotFound) {
    shell_->router->setShellCalls(nullptr);
    const auto reply = shell_->page->call("app|version");
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(reply->error, "Command app|version not found");
}

TEST_F(CommandRouterTest, TheGrantsBelongToThePermittedWindowOnly) {
    auto other = std::make_shared<qz::core::ShellConfig>(*shell_->config);
    other->window.label = "settings";  // a window the permission list does not name
    qz::shell::CommandRouter router(other, std::make_shared<qz::core::Dispatcher>());
    router.setShellCalls(shell_->calls.get());
    std::promise<CommandResult> answered;
    router.route("app|version", Json::object(), [&](CommandResult r) { answered.set_value(std::move(r)); });
    const CommandResult result = answered.get_future().get();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "Command app|version not allowed by ACL");
}

TEST_F(CommandRouterTest, ABlockingCommandRunsOffTheUiThreadAndHoldsUpNothingElse) {
    const int daemonCall = shell_->page->send("run_daemon", "{\"args\":[\"status\",\"--json\"]}");
    // run_daemon now waits on its gate; the UI thread still answers others.
    const auto devBuild = shell_->page->call("is_dev_build");
    ASSERT_TRUE(devBuild && devBuild->ok) << (devBuild ? devBuild->error : "no reply");
    EXPECT_EQ(devBuildThread_, std::this_thread::get_id()) << "is_dev_build runs on the UI thread, in order";
    EXPECT_FALSE(shell_->page->answered(daemonCall));

    releaseRunDaemon();
    const auto daemon = shell_->page->replyTo(daemonCall);
    ASSERT_TRUE(daemon && daemon->ok) << (daemon ? daemon->error : "no reply");
    EXPECT_EQ(Json::parse(daemon->json), Json::parse("[\"status\",\"--json\"]"));
    EXPECT_NE(runDaemonThread_, std::this_thread::get_id()) << "run_daemon must not run on the UI thread";
}

}  // namespace
