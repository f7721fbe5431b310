#pragma once
// The twenty native commands: their exact names, declared argument keys and
// types, and how each one executes. Matching is exact and case-sensitive.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_result.h"

namespace qz::core {

enum class ArgType {
    Text,          // a JSON string
    OptionalText,  // a JSON string, null, or absent
    Boolean,       // a JSON boolean
    TextList,      // a JSON array of strings
};

struct ArgSpec {
    std::string_view key;
    ArgType type;
};

enum class Runs {
    Inline,     // answered when the handler returns (the shell may move blocking ones off the UI thread)
    AsyncTask,  // handed to the task runner; answered when the task ends
    Worker,     // starts inline, continues on its own thread (run_pair)
};

struct CommandSpec {
    std::string_view name;
    std::vector<ArgSpec> args;
    Runs runs;
    bool blocks;  // may wait on a child process or the network: never run on the UI thread
};

// All twenty commands, in the order of the command surface.
const std::vector<CommandSpec>& commandTable();

// Exact, case-sensitive lookup; nullptr for an unknown name.
const CommandSpec* findCommand(std::string_view name);

// Checks `args` (the page's argument object) against the declared keys.
// Returns the error text the page sees, or nullopt when every declared key is
// present with the right type. Undeclared keys are ignored.
std::optional<std::string> decodeArgs(const CommandSpec& spec, const Json& args);

}  // namespace qz::core
