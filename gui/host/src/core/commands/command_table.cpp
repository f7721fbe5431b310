/*
 * Holds the list of commands and checks a page call against it. Argument text goes through
 * argsFromText, which always yields some JSON value, and decodeArgs then compares that value with
 * the command's entry in the table. Bad text is not reported as such: it turns into an empty
 * object and surfaces as a missing key. The error texts are built from describe and invalidType,
 * so every type error has the same wording.
 */
#include "core/commands/command_table.h"

#include <algorithm>

namespace qz::core {
namespace {

// Describes a JSON value the way the page's error texts name it, e.g.
// "integer `5`", "string \"x\"", "boolean `true`", "null", "map".
std::string describe(const Json& v) {
    // The parser stores 5 as unsigned and -5 as signed; both read as "integer" in the text. For
    // strings, dump() adds the quotes and escapes. Lists and objects are named by kind only, so
    // their contents never reach the error text.
    switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer: return "integer `" + v.dump() + "`";
    case Json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + v.dump() + "`";
    case Json::value_t::string: return "string " + v.dump();
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
    }
}

std::string invalidType(const Json& v, std::string_view expected) {
    // For example, the value 5 where text is wanted gives "invalid type: integer `5`, expected a
    // string".
    return "invalid type: " + describe(v) + ", expected " + std::string(expected);
}

// Returns the type error for one value, or nullopt when it fits.
std::optional<std::string> checkType(const Json& v, ArgType type) {
    switch (type) {
    case ArgType::Text:
        if (!v.is_string()) return invalidType(v, "a string");
        return std::nullopt;
    case ArgType::OptionalText:
        // Null counts as "not given" here, while ArgType::Text refuses it.
        if (!v.is_null() && !v.is_string()) return invalidType(v, "a string");
        return std::nullopt;
    case ArgType::Boolean:
        if (!v.is_boolean()) return invalidType(v, "a boolean");
        return std::nullopt;
    case ArgType::TextList:
        if (!v.is_array()) return invalidType(v, "a sequence");
        // The error describes the first item that does not fit, not the list: ["a", 5] reports
        // integer `5`, expected a string. An empty list fits.
        for (const auto& item : v) {
            if (!item.is_string()) return invalidType(item, "a string");
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// The deepest nesting of objects and lists in a JSON text, strings skipped.
// Exact for valid JSON, which is all the parser accepts.
size_t nestingDepth(std::string_view text) {
    // Counts brackets without parsing, in one pass and without recursion, so very deep text costs
    // no stack. {"a":[1]} gives 2, while {"a":"[["} gives 1 because brackets inside a string are
    // skipped.
    size_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            // The flag covers exactly one character after a backslash. An escaped quote therefore
            // does not end the string, and in "\\" the second backslash is used up, so the closing
            // quote does end it.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // The maximum is taken at each opening bracket, since the depth falls back to 0 by the
            // end of balanced text.
            deepest = std::max(deepest, ++depth);
        } else if ((c == '}' || c == ']') && depth > 0) {
            // The depth is unsigned, so a stray closing bracket at depth 0 is ignored; subtracting
            // there would wrap around.
            --depth;
        }
    }
    return deepest;
}

}  // namespace

const std::vector<CommandSpec>& commandTable() {
    // Built once on first use and never changed, so the pointers findCommand returns stay valid
    // while the program runs. The names and keys are views of string literals and need no owner.
    static const std::vector<CommandSpec> table = {
        {"run_daemon", {{"args", ArgType::TextList}}, Runs::OwnThread, HandledBy::Core},
        {"run_pair", {{"profile", ArgType::OptionalText}}, Runs::UiThread, HandledBy::Core},  // starts its worker
        {"start_capture", {}, Runs::UiThread, HandledBy::Core},
        {"stop_capture", {}, Runs::OwnThread, HandledBy::Core},
        {"read_status", {}, Runs::UiThread, HandledBy::Core},
        {"read_config", {}, Runs::UiThread, HandledBy::Core},
        {"write_config", {{"json", ArgType::Text}}, Runs::UiThread, HandledBy::Core},
        {"read_log", {{"name", ArgType::Text}}, Runs::UiThread, HandledBy::Core},
        {"open_folder", {{"path", ArgType::Text}}, Runs::UiThread, HandledBy::Core},
        {"reveal_item", {{"path", ArgType::Text}}, Runs::OwnThread, HandledBy::Core},  // asks the session bus first
        {"pick_folder", {}, Runs::UiThread, HandledBy::Shell},  // answers when the dialog closes
        {"save_diagnostics_to_desktop", {{"filename", ArgType::Text}, {"contents", ArgType::Text}}, Runs::UiThread, HandledBy::Core},
        {"save_diagnostics_via_dialog", {{"filename", ArgType::Text}, {"contents", ArgType::Text}}, Runs::UiThread, HandledBy::Shell},
        {"is_dev_build", {}, Runs::UiThread, HandledBy::Core},
        {"show_window", {}, Runs::UiThread, HandledBy::Shell},
        {"hide_window", {}, Runs::UiThread, HandledBy::Shell},
        {"set_tray_attention", {{"on", ArgType::Boolean}}, Runs::UiThread, HandledBy::Shell},
        {"uninstall_zevovevor", {}, Runs::OwnThread, HandledBy::Core},
        {"open_url", {{"url", ArgType::Text}}, Runs::UiThread, HandledBy::Core},
        {"fetch_latest_manifest", {}, Runs::OwnThread, HandledBy::Core},
    };
    return table;
}

const CommandSpec* findCommand(std::string_view name) {
    const auto& table = commandTable();
    auto it = std::find_if(table.begin(), table.end(), [&](const CommandSpec& s) { return s.name == name; });
    return it == table.end() ? nullptr : &*it;
}

Json argsFromText(std::string_view text) {
    // This has to come before the parse, so that no deeply nested value is ever built. A depth of
    // 64 still passes; 65 gives the empty object.
    if (nestingDepth(text) > kMaxArgsNesting) return Json::object();
    // With exceptions off, a syntax error yields a discarded value instead of throwing. Empty text
    // ends up there too.
    Json args = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (args.is_discarded()) return Json::object();
    return args;
}

std::optional<std::string> decodeArgs(const CommandSpec& spec, const Json& args) {
    const std::string name(spec.name);
    // Keys are checked in the table's order and the first error ends the check, so the page sees
    // one problem at a time.
    for (const auto& arg : spec.args) {
        const std::string key(arg.key);
        // Arguments that are not an object make every declared key count as absent. The value 5
        // sent to write_config gives "command write_config missing required key json".
        const bool present = args.is_object() && args.contains(key);
        if (!present) {
            if (arg.type == ArgType::OptionalText) continue;
            return "command " + name + " missing required key " + key;
        }
        // A required key that is present but null gets past the test above and is reported here as
        // a type error, not as missing.
        if (auto err = checkType(args.at(key), arg.type)) {
            return "invalid args `" + key + "` for command `" + name + "`: " + *err;
        }
    }
    return std::nullopt;
}

}  // namespace qz::core
