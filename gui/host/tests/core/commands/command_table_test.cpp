#include <gtest/gtest.h>

#include "core/commands/command_handlers.h"
#include "core/commands/command_table.h"
#include "core/commands/dispatcher.h"

using qz::core::CommandResult;
using qz::core::Dispatcher;
using qz::core::Json;

TEST(CommandTable, HoldsExactlyTheTwentyNames) {
    std::vector<std::string> names;
    for (const auto& spec : qz::core::commandTable()) names.emplace_back(spec.name);
    const std::vector<std::string> expected = {"run_daemon",
                                               "run_pair",
                                               "start_capture",
                                               "stop_capture",
                                               "read_status",
                                               "read_config",
                                               "write_config",
                                               "read_log",
                                               "open_folder",
                                               "reveal_item",
                                               "pick_folder",
                                               "save_diagnostics_to_desktop",
                                               "save_diagnostics_via_dialog",
                                               "is_dev_build",
                                               "show_window",
                                               "hide_window",
                                               "set_tray_attention",
                                               "uninstall_zevovevor",
                                               "open_url",
                                               "fetch_latest_manifest"};
    EXPECT_EQ(names, expected);
}

// Nothing is trimmed, folded or completed: a trailing space, a missing last letter or another case
// gives a null pointer, and so does the empty name.
TEST(CommandTable, LookupIsExactAndCaseSensitive) {
    EXPECT_NE(qz::core::findCommand("run_daemon"), nullptr);
    for (const char* near : {"Run_Daemon", "run_daemon ", " run_daemon", "run_daemo", "RUN_DAEMON", ""}) {
        EXPECT_EQ(qz::core::findCommand(near), nullptr) << near;
    }
}

struct DecodeCase {
    const char* command;
    const char* args;
    const char* error;  // nullptr: decodes
};

TEST(CommandTable, ArgumentDecoding) {
    const DecodeCase cases[] = {
        {"write_config", R"({})", "command write_config missing required key json"},
        {"write_config", R"({"json": "{}"})", nullptr},
        {"write_config", R"({"json": 5})",
         "invalid args `json` for command `write_config`: invalid type: integer `5`, expected a string"},
        {"write_config", R"({"json": null})",
         "invalid args `json` for command `write_config`: invalid type: null, expected a string"},
        {"set_tray_attention", R"({})", "command set_tray_attention missing required key on"},
        {"set_tray_attention", R"({"on": "true"})",
         "invalid args `on` for command `set_tray_attention`: invalid type: string \"true\", expected a boolean"},
        {"set_tray_attention", R"({"on": 1})",
         "invalid args `on` for command `set_tray_attention`: invalid type: integer `1`, expected a boolean"},
        {"set_tray_attention", R"({"on": false})", nullptr},
        {"run_daemon", R"({"args": []})", nullptr},
        {"run_daemon", R"({"args": "status"})",
         "invalid args `args` for command `run_daemon`: invalid type: string \"status\", expected a sequence"},
        {"run_daemon", R"({"args": ["status", 2]})",
         "invalid args `args` for command `run_daemon`: invalid type: integer `2`, expected a string"},
        {"run_daemon", R"({"args": {"a": 1}})",
         "invalid args `args` for command `run_daemon`: invalid type: map, expected a sequence"},
        {"run_pair", R"({})", nullptr},
        {"run_pair", R"({"profile": null})", nullptr},
        {"run_pair", R"({"profile": ""})", nullptr},
        {"run_pair", R"({"profile": true})",
         "invalid args `profile` for command `run_pair`: invalid type: boolean `true`, expected a string"},
        {"save_diagnostics_to_desktop", R"({"filename": "a.txt"})",
         "command save_diagnostics_to_desktop missing required key contents"},
        {"open_url", R"({"url": 1.5})",
         "invalid args `url` for command `open_url`: invalid type: floating point `1.5`, expected a string"},
        {"read_status", R"({"ignored": 1})", nullptr},
    };
    for (const auto& c : cases) {
        const auto* spec = qz::core::findCommand(c.command);
        ASSERT_NE(spec, nullptr) << c.command;
        const auto err = qz::core::decodeArgs(*spec, Json::parse(c.args));
        if (c.error == nullptr) {
            EXPECT_FALSE(err.has_value()) << c.command << " " << c.args << " -> " << err.value_or("");
        } else {
            ASSERT_TRUE(err.has_value()) << c.command << " " << c.args;
            EXPECT_EQ(*err, c.error);
        }
    }
}

TEST(CommandTable, WhatLiesDeeperThanTheNestingLimitIsLeftOutAndTheRestIsRead) {
    const auto lists = [](size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    const auto nested = [&](size_t levels) { return R"({"args":)" + lists(levels - 1) + "}"; };
    // 64 levels (the object and 63 lists) read as they stand. One more, or a
    // hundred thousand: the lists that begin past the limit are left out,
    // so the router never copies a value recursively that deep, and the
    // declared argument is reported as the wrong type it is.
    EXPECT_EQ(qz::core::argsFromText(nested(64)), Json::parse(nested(64)));
    const auto* runDaemon = qz::core::findCommand("run_daemon");
    for (size_t levels : {65, 100000}) {
        const Json args = qz::core::argsFromText(nested(levels));
        EXPECT_EQ(args, Json::parse(nested(64))) << levels;
        EXPECT_EQ(qz::core::decodeArgs(*runDaemon, args),
                  "invalid args `args` for command `run_daemon`: invalid type: sequence, expected a string");
    }

    // An undeclared key is ignored whatever it holds: nested a hundred deep,
    // or a hundred thousand, before or after the declared one, in lists or
    // in objects.
    std::string deepObject = "1";
    for (int i = 0; i < 100; ++i) deepObject = R"({"a":)" + deepObject + "}";
    const auto* writeConfig = qz::core::findCommand("write_config");
    for (const std::string& deep : {deepObject, lists(100), lists(100000)}) {
        for (const std::string& text :
             {R"({"json":"{}","extra":)" + deep + "}", R"({"extra":)" + deep + R"(,"json":"{}"})"}) {
            const Json args = qz::core::argsFromText(text);
            EXPECT_EQ(qz::core::decodeArgs(*writeConfig, args), std::nullopt) << text.substr(0, 40);
            EXPECT_EQ(args.at("json"), "{}") << text.substr(0, 40);
        }
    }
    // Only the levels past the limit go; the items and members beside the
    // deep ones stay.
    const Json kept = qz::core::argsFromText(R"({"json":"x","extra":[1,)" + lists(100) + R"(,2,{"b":)" + lists(100) +
                                             R"(,"c":3}]})");
    EXPECT_EQ(kept.at("extra").size(), 4u);
    EXPECT_EQ(kept.at("extra").at(0), 1);
    EXPECT_EQ(kept.at("extra").at(2), 2);
    EXPECT_EQ(kept.at("extra").at(3).at("c"), 3);

    // Brackets inside a text do not count as nesting.
    const std::string text = R"({"json":")" + std::string(1000, '[') + R"("})";
    EXPECT_EQ(qz::core::argsFromText(text).at("json").get<std::string>().size(), 1000u);
    EXPECT_EQ(qz::core::argsFromText("{not json"), Json::object());
    EXPECT_EQ(qz::core::argsFromText(R"({"json":"x")" + lists(100000)), Json::object());  // cut off: not JSON
    EXPECT_EQ(qz::core::argsFromText("[1,2]"), Json::parse("[1,2]"));
}

TEST(Dispatcher, UnknownOrUnregisteredNamesAreNotHandled) {
    Dispatcher d;
    bool called = false;
    ASSERT_TRUE(d.setHandler("is_dev_build", [&](const Json&, qz::core::Reply r) {
        called = true;
        r(CommandResult::success(true));
    }));
    EXPECT_FALSE(d.setHandler("not_a_command", [](const Json&, qz::core::Reply) {}));
    // dispatch returns false both for a name outside the table and for a table command that has no
    // handler.
    EXPECT_FALSE(d.dispatch("Is_Dev_Build", Json::object(), [](CommandResult) {}));
    EXPECT_FALSE(d.dispatch("read_status", Json::object(), [](CommandResult) {}));  // no handler yet
    EXPECT_EQ(qz::core::commandNotFound("Is_Dev_Build"), "Command Is_Dev_Build not found");

    // Starting from a failure shows that the reply really ran: got can only turn ok through the
    // callback.
    CommandResult got = CommandResult::failure("unset");
    EXPECT_TRUE(d.dispatch("is_dev_build", Json::object(), [&](CommandResult r) { got = r; }));
    EXPECT_TRUE(called);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.value, Json(true));
}

TEST(Dispatcher, BadArgumentsNeverReachTheHandler) {
    Dispatcher d;
    int calls = 0;
    d.setHandler("write_config", [&](const Json&, qz::core::Reply r) {
        ++calls;
        r(CommandResult::success());
    });
    CommandResult got;
    // The return value says that the command was taken, not that it succeeded: the refusal arrives
    // through the reply, and dispatch still returns true.
    EXPECT_TRUE(d.dispatch("write_config", Json::object(), [&](CommandResult r) { got = r; }));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.error, "command write_config missing required key json");
}

TEST(Dispatcher, TheCoreRegistersExactlyItsHalfOfTheTable) {
    Dispatcher d;
    // Empty HostServices are enough, since handlers are only registered here and none is run.
    qz::core::registerCoreCommands(d, qz::core::HostServices{});
    std::vector<std::string> core, shellFaults;
    for (const auto& spec : qz::core::commandTable()) {
        // Both lists are built in table order, and the comparisons below expect handledCommands
        // and registrationFaults to keep that order.
        if (spec.handledBy == qz::core::HandledBy::Core) core.emplace_back(spec.name);
        else shellFaults.push_back("no handler for " + std::string(spec.name));
    }
    EXPECT_EQ(d.handledCommands(), core);
    // What start-up would report before the shell has registered its half.
    EXPECT_EQ(d.registrationFaults(), shellFaults);

    for (const auto& spec : qz::core::commandTable()) {
        if (spec.handledBy == qz::core::HandledBy::Shell) d.setHandler(spec.name, [](const Json&, qz::core::Reply) {});
    }
    EXPECT_EQ(d.registrationFaults(), std::vector<std::string>{});
}

TEST(Dispatcher, RegistrationFaultsNameEveryMismatchWithTheTable) {
    Dispatcher d;
    for (const auto& spec : qz::core::commandTable()) {
        if (spec.name != "open_url") d.setHandler(spec.name, [](const Json&, qz::core::Reply) {});
    }
    EXPECT_FALSE(d.setHandler("launch_rockets", [](const Json&, qz::core::Reply) {}));
    EXPECT_FALSE(
        d.setHandler("read_status", [](const Json&, qz::core::Reply r) { r(CommandResult::failure("second")); }));
    EXPECT_EQ(d.registrationFaults(), (std::vector<std::string>{
                                          "a handler for launch_rockets, which is not a command of the table",
                                          "a second handler for read_status",
                                          "no handler for open_url",
                                      }));
    // The first handler stays.
    CommandResult got = CommandResult::failure("unset");
    d.dispatch("read_status", Json::object(), [&](CommandResult r) { got = r; });
    EXPECT_EQ(got.error, "unset");
}
