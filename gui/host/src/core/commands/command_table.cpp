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
        if (!v.is_null() && !v.is_string()) return invalidType(v, "a string");
        return std::nullopt;
    case ArgType::Boolean:
        if (!v.is_boolean()) return invalidType(v, "a boolean");
        return std::nullopt;
    case ArgType::TextList:
        if (!v.is_array()) return invalidType(v, "a sequence");
        for (const auto& item : v) {
            if (!item.is_string()) return invalidType(item, "a string");
        }
        return std::nullopt;
    case ArgType::Integer:
        if (!v.is_number_integer()) return invalidType(v, "an integer");
        return std::nullopt;
    case ArgType::OptionalInteger:
        if (!v.is_null() && !v.is_number_integer()) return invalidType(v, "an integer");
        return std::nullopt;
    }
    return std::nullopt;
}

// Builds the argument value from the parser's events, leaving out every
// object or list that would begin deeper than kMaxArgsNesting, with all it
// holds (a member whose value is left out is left out with it). The parser
// itself keeps its place in a list, not on the stack, so no depth of text
// can overflow either.
class ShallowValueBuilder : public nlohmann::json_sax<Json> {
public:
    Json take() { return std::move(root_); }

    bool null() override { return put(nullptr); }
    bool boolean(bool v) override { return put(v); }
    bool number_integer(number_integer_t v) override { return put(v); }
    bool number_unsigned(number_unsigned_t v) override { return put(v); }
    bool number_float(number_float_t v, const string_t&) override { return put(v); }
    bool string(string_t& v) override { return put(std::move(v)); }
    bool binary(binary_t& v) override { return put(Json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return open(Json::value_t::object); }
    bool start_array(std::size_t) override { return open(Json::value_t::array); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        if (leftOut_ == 0) key_ = std::move(k);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // Where the next value goes: the root, the end of the open list, or the
    // open object's member named by the last key.
    Json& slot() {
        if (open_.empty()) return root_;
        Json& container = *open_.back();
        if (container.is_array()) {
            container.push_back(nullptr);
            return container.back();
        }
        return container[key_];
    }
    bool put(Json value) {
        if (leftOut_ == 0) slot() = std::move(value);
        return true;
    }
    bool open(Json::value_t type) {
        if (leftOut_ > 0 || open_.size() >= kMaxArgsNesting) {
            ++leftOut_;
            return true;
        }
        Json& placed = slot();
        placed = Json(type);
        open_.push_back(&placed);  // a list's earlier items never move while a later one is open
        return true;
    }
    bool close() {
        if (leftOut_ > 0) --leftOut_;
        else open_.pop_back();
        return true;
    }

    Json root_;
    std::vector<Json*> open_;  // the objects and lists being filled, outermost first
    std::size_t leftOut_ = 0;  // how deep inside a left-out object or list the parser is
    std::string key_;
};

}  // namespace

const std::vector<CommandSpec>& commandTable() {
    static const std::vector<CommandSpec> table = {
        {"run_daemon", {{"args", ArgType::TextList}}, Runs::OwnThread, HandledBy::Core},
        {"run_pair", {{"profile", ArgType::OptionalText}}, Runs::UiThread, HandledBy::Core},  // starts its worker
        {"start_capture", {}, Runs::UiThread, HandledBy::Core},
        {"stop_capture", {}, Runs::OwnThread, HandledBy::Core},
        {"read_status", {}, Runs::OwnThread, HandledBy::Core},
        {"read_config", {}, Runs::OwnThread, HandledBy::Core},
        {"write_config", {{"json", ArgType::Text}}, Runs::UiThread, HandledBy::Core},
        {"read_log", {{"name", ArgType::Text}}, Runs::OwnThread, HandledBy::Core},
        {"open_folder", {{"path", ArgType::Text}}, Runs::UiThread, HandledBy::Core},
        {"reveal_item", {{"path", ArgType::Text}}, Runs::OwnThread, HandledBy::Core},  // asks the session bus first
        {"pick_folder", {}, Runs::UiThread, HandledBy::Shell},                         // answers when the dialog closes
        {"save_diagnostics_to_desktop",
         {{"filename", ArgType::Text}, {"contents", ArgType::Text}},
         Runs::UiThread,
         HandledBy::Core},
        {"save_diagnostics_via_dialog",
         {{"filename", ArgType::Text}, {"contents", ArgType::Text}},
         Runs::UiThread,
         HandledBy::Shell},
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
    ShallowValueBuilder builder;
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) return Json::object();
    return builder.take();
}

std::optional<std::string> decodeArgs(std::string_view callName, const std::vector<ArgSpec>& declared,
                                      const Json& args) {
    const std::string name(callName);
    for (const auto& arg : declared) {
        const std::string key(arg.key);
        const bool present = args.is_object() && args.contains(key);
        if (!present) {
            if (isOptional(arg.type)) continue;
            return "command " + name + " missing required key " + key;
        }
        if (auto err = checkType(args.at(key), arg.type)) {
            return "invalid args `" + key + "` for command `" + name + "`: " + *err;
        }
    }
    return std::nullopt;
}

}  // namespace qz::core
