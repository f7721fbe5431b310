#pragma once
// The shell calls the page may make ("{module}|{command}"): their exact names,
// the argument keys the page sends and where each is answered. This table is
// the page's whole grant: the router refuses every other shell call ("not
// allowed by ACL"), the shell checks that it answers exactly these, and the
// page's API document and test fake are checked against it. A call is here
// only when the page (or the end-to-end tests that look through the page's
// API at the window) makes it.

#include <string_view>
#include <vector>

#include "core/commands/command_table.h"

namespace qz::core {

// What the page sends for one argument key. Shell calls read their arguments
// leniently (a missing or mistyped key reads as empty), so this is a
// description for the page's side, not a check.
struct ShellCallArg {
    std::string_view key;
    std::string_view type;  // as the page API document names it: "string", "number", "any"
    bool required;
};

struct ShellCallSpec {
    std::string_view name;
    std::vector<ShellCallArg> args;
    Runs runs;  // UiThread: on the UI thread, answered at once or when its reply comes; OwnThread: on a worker of its own
};

// Every granted shell call, grouped by module.
const std::vector<ShellCallSpec>& shellCallTable();

// Exact, case-sensitive lookup; nullptr for a call the page may not make.
const ShellCallSpec* findShellCall(std::string_view name);

}  // namespace qz::core
