// Prints the host's command surface as JSON on standard output: the version
// of this build, the twenty commands of the command table (name, argument
// keys and types, where each runs, which layer handles it), the shell calls
// of the shell call table (the page's grants: name, argument keys and types,
// where each runs) and what the compiled-in shell configuration gives the page
// (window, policy, the windows the grants apply to). The page's tests compare their fake shell and the API
// document with it, so they cannot drift from the host.
//
// Usage: command-surface SHELL_CONFIG_JSON

#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/build_info.h"
#include "core/commands/command_table.h"
#include "core/commands/shell_call_table.h"
#include "core/config/shell_config.h"

namespace {

using nlohmann::json;
using namespace qz::core;

const char* typeName(ArgType type) {
    switch (type) {
    case ArgType::Text: return "string";
    case ArgType::OptionalText: return "string or null";
    case ArgType::Boolean: return "boolean";
    case ArgType::TextList: return "string[]";
    case ArgType::Integer: return "integer";
    case ArgType::OptionalInteger: return "integer or null";
    }
    return "unknown";
}

const char* runsName(Runs runs) { return runs == Runs::OwnThread ? "own-thread" : "ui-thread"; }

json argsJson(const std::vector<ArgSpec>& declared) {
    json args = json::array();
    for (const auto& arg : declared) {
        args.push_back({{"key", arg.key}, {"type", typeName(arg.type)}, {"required", !isOptional(arg.type)}});
    }
    return args;
}

json shellCallsJson() {
    json calls = json::array();
    for (const auto& spec : shellCallTable()) {
        calls.push_back({{"name", spec.name}, {"args", argsJson(spec.args)}, {"runs", runsName(spec.runs)}});
    }
    return calls;
}

json commandsJson() {
    json commands = json::array();
    for (const auto& spec : commandTable()) {
        commands.push_back({{"name", spec.name},
                            {"args", argsJson(spec.args)},
                            {"runs", runsName(spec.runs)},
                            {"handledBy", spec.handledBy == HandledBy::Core ? "core" : "shell"}});
    }
    return commands;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: command-surface SHELL_CONFIG_JSON\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    const auto config = parseShellConfig(text.str());
    if (!in || !config.ok()) {
        std::cerr << "command-surface: " << (config.ok() ? "cannot read " + std::string(argv[1]) : config.error())
                  << "\n";
        return 1;
    }
    const ShellConfig& c = config.value();
    const json out = {
        {"version", kVersion},
        {"commands", commandsJson()},
        {"shellCalls", shellCallsJson()},
        {"config",
         {{"productName", c.productName},
          {"version", c.version},
          {"identifier", c.identifier},
          {"window", {{"label", c.window.label}, {"title", c.window.title}, {"page", c.window.page}}},
          {"page", {{"origin", c.pageScheme + "://" + c.pageHost}, {"contentSecurityPolicy", c.contentSecurityPolicy}}},
          {"permissions", {{"windows", c.permittedWindows}}}}},
    };
    std::cout << out.dump(2) << "\n";
    return 0;
}
