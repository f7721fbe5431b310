#pragma once
// The shell calls the page may make ("{module}|{command}"): their exact names,
// their argument keys and types and where each runs. This table is
// the page's whole grant: the router refuses every other shell call ("not
// allowed by ACL"), the shell checks that it answers exactly these, and the
// page's API document and test fake are checked against it. A call is here
// only when the page (or the end-to-end tests that look through the page's
// API at the window) makes it.

#include <string_view>
#include <vector>

#include "core/commands/command_table.h"

namespace qz::core {

// A shell call's arguments are declared and checked as a host command's
// are (decodeArgs): a missing or mistyped key is refused with the same texts.
struct ShellCallSpec {
    std::string_view name;
    std::vector<ArgSpec> args;
    Runs runs;  // UiThread: on the UI thread, answered at once or when its reply comes; OwnThread: on a worker of its
                // own
};

// Every granted shell call, grouped by module.
const std::vector<ShellCallSpec>& shellCallTable();

// Exact, case-sensitive lookup; nullptr for a call the page may not make.
const ShellCallSpec* findShellCall(std::string_view name);

inline std::optional<std::string> decodeArgs(const ShellCallSpec& spec, const Json& args) {
    return decodeArgs(spec.name, spec.args, args);
}

}  // namespace qz::core
