// Fuzzes the decoding of a page call: the argument text as the page channel
// hands it over, checked against every command of the table, then read by a
// handler the way the core's handlers read their arguments.
//
// Input: a command name up to the first line break, then the argument text.
// Rules: nothing throws or overflows the stack (decoded arguments can be
// copied and printed, as the shell does); every call is answered exactly once; a call that
// decodes can be read with the declared types (a handler never sees a
// missing key or a wrong type); a refused call names the key at fault in the
// page's error form and is valid UTF-8; a key a command does not declare
// never changes how its call is decoded, whatever it holds (the same object
// with one more key, nested far past the reader's depth limit, decodes
// alike); a name outside the table is not handled.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands/command_table.h"
#include "core/commands/dispatcher.h"
#include "core/text.h"
#include "fuzz_check.h"

using namespace qz::core;

namespace {

// Reads every declared argument as the core's handlers do; a wrong type
// throws out of here and fails the input.
void readDeclared(const CommandSpec& spec, const Json& args) {
    for (const auto& arg : spec.args) {
        const std::string key(arg.key);
        switch (arg.type) {
        case ArgType::Text: (void)args.at(key).get<std::string>(); break;
        case ArgType::OptionalText:
            if (args.is_object() && args.contains(key) && args.at(key).is_string())
                (void)args.at(key).get<std::string>();
            break;
        case ArgType::Boolean: (void)args.at(key).get<bool>(); break;
        case ArgType::TextList: (void)args.at(key).get<std::vector<std::string>>(); break;
        case ArgType::Integer: (void)args.at(key).get<std::int64_t>(); break;
        case ArgType::OptionalInteger:
            if (args.is_object() && args.contains(key) && args.at(key).is_number_integer())
                (void)args.at(key).get<std::int64_t>();
            break;
        }
    }
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The argument text of an object with one more key in front, which no
// command declares and whose value is nested past the reader's depth limit;
// empty for text that is not an object's.
std::string withDeepUndeclaredKey(std::string_view text) {
    const size_t open = text.find_first_not_of(" \t\r\n");
    if (open == std::string_view::npos || text[open] != '{') return {};
    const size_t next = text.find_first_not_of(" \t\r\n", open + 1);
    const bool empty = next != std::string_view::npos && text[next] == '}';
    const size_t levels = 2 * kMaxArgsNesting;
    return std::string(text.substr(0, open + 1)) + "\"qz-undeclared\":" + std::string(levels, '[') +
           std::string(levels, ']') + (empty ? "" : ",") + std::string(text.substr(open + 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = input.find('\n');
    const std::string name(input.substr(0, lineEnd));
    const std::string_view argsText = lineEnd == std::string_view::npos ? std::string_view()
                                                                        : input.substr(lineEnd + 1);

    const Json args = argsFromText(argsText);
    // The shell copies the arguments to the thread of a blocking command and
    // may print them back; both recurse once per level of nesting.
    const Json copied = args;
    QZ_FUZZ_CHECK(copied == args && !copied.dump(-1, ' ', false, Json::error_handler_t::replace).empty(),
                  "decoded arguments can be copied and printed");

    Dispatcher dispatcher;
    for (const auto& spec : commandTable()) {
        dispatcher.setHandler(spec.name, [&spec](const Json& a, Reply reply) {
            readDeclared(spec, a);
            reply(CommandResult::success(std::string(spec.name)));
        });
    }
    QZ_FUZZ_CHECK(dispatcher.registrationFaults().empty(), "every command of the table has one handler");

    for (const auto& spec : commandTable()) {
        int answers = 0;
        CommandResult answer;
        const bool handled = dispatcher.dispatch(std::string(spec.name), args, [&](CommandResult r) {
            ++answers;
            answer = std::move(r);
        });
        QZ_FUZZ_CHECK(handled, "a command of the table is handled");
        QZ_FUZZ_CHECK(answers == 1, "a call is answered exactly once");
        if (answer.ok) {
            QZ_FUZZ_CHECK(answer.value == Json(std::string(spec.name)), "a decoded call reaches its own handler");
            continue;
        }
        QZ_FUZZ_CHECK(isValidUtf8(answer.error), "an error text is valid UTF-8");
        bool namesAKey = false;
        for (const auto& arg : spec.args) {
            const std::string key(arg.key);
            namesAKey = namesAKey ||
                        answer.error == "command " + std::string(spec.name) + " missing required key " + key ||
                        startsWith(answer.error, "invalid args `" + key + "` for command `" + std::string(spec.name) +
                                                     "`: invalid type: ");
        }
        QZ_FUZZ_CHECK(namesAKey, "a refused call names the declared key at fault");
    }

    const std::string widened = withDeepUndeclaredKey(argsText);
    if (!widened.empty()) {
        const Json widenedArgs = argsFromText(widened);
        for (const auto& spec : commandTable()) {
            QZ_FUZZ_CHECK(decodeArgs(spec, widenedArgs) == decodeArgs(spec, args),
                          "an undeclared key does not change how a call is decoded");
        }
    }

    int answers = 0;
    const bool handled = dispatcher.dispatch(name, args, [&](CommandResult) { ++answers; });
    QZ_FUZZ_CHECK(handled == (findCommand(name) != nullptr), "only the table's names are handled");
    QZ_FUZZ_CHECK(answers == (handled ? 1 : 0), "a handled call is answered once, an unhandled one never");
    return 0;
}
