#pragma once
// The twenty native commands: their exact names, declared argument keys and
// types, where each one runs and which layer handles it. This table is the
// one source of the command surface: the dispatcher refuses handlers for
// other names, start-up checks that every entry got exactly one handler, and
// the page's test fake is checked against it. Matching is exact and
// case-sensitive.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands/command_result.h"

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

// Where a command's handler runs.
enum class Runs {
    UiThread,   // on the UI thread, in order; answered when the handler replies (at once, or
                // later: a dialog closing, run_pair's worker taking over)
    OwnThread,  // may wait on a child process, the session bus, the network or a file system
                // (reads of the data folder's files): a thread of its own, so the tray and the
                // window never freeze
};

// Which layer registers the command's handler: the core, or the desktop
// shell (window, tray and dialogs).
enum class HandledBy { Core, Shell };

struct CommandSpec {
    std::string_view name;
    std::vector<ArgSpec> args;
    Runs runs;
    HandledBy handledBy;
};

// All twenty commands, in the order of the command surface.
const std::vector<CommandSpec>& commandTable();

// Exact, case-sensitive lookup; nullptr for an unknown name.
const CommandSpec* findCommand(std::string_view name);

// The page's argument text as JSON, as the page channel hands it over. Text
// that is not JSON counts as an empty object, so the declared keys are then
// reported missing; any other value is checked as it stands. An object or
// list that begins deeper than kMaxArgsNesting is left out, with what it
// holds, and the rest is read: no declared argument comes near that depth
// (so an undeclared key is ignored whatever it holds, and a declared one
// nested that deep is the wrong type either way), while copying or printing
// a JSON value recurses once per level, so a page call nested a hundred
// thousand levels deep would overflow the stack of the thread that carries
// it.
inline constexpr size_t kMaxArgsNesting = 64;
Json argsFromText(std::string_view text);

// Checks `args` (the page's argument object) against the declared keys.
// Returns the error text the page sees, or nullopt when every declared key is
// present with the right type. Undeclared keys are ignored.
std::optional<std::string> decodeArgs(const CommandSpec& spec, const Json& args);

}  // namespace qz::core
