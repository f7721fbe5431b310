#pragma once
// The outcome of one native command: one JSON value on success, one plain
// error text on failure. There are no error codes or error objects.

#include <functional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace qz::core {

using Json = nlohmann::json;

struct CommandResult {
    bool ok = true;
    Json value;         // meaningful when ok
    std::string error;  // meaningful when !ok

    static CommandResult success(Json v = nullptr) { return {true, std::move(v), {}}; }
    static CommandResult failure(std::string text) { return {false, nullptr, std::move(text)}; }
};

// Answers one call. May be invoked from any thread; the shell marshals it back
// to the page. Must be invoked exactly once per call.
using Reply = std::function<void(CommandResult)>;

}  // namespace qz::core
