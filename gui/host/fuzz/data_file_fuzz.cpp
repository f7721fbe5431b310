// Fuzzes the reading of a data file (config.json, status.json) that the
// boot-hide watcher does.
// Rules: nothing throws or reads outside the text; every member's value is
// a span of the text that reads back as that one value; one byte-order mark
// before a text without one, or JSON white space after it, changes nothing;
// a NUL after it makes it unreadable; the setup verdicts only ever come from
// a readable text.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/setup/data_file_json.h"
#include "core/setup/setup_evidence.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto members = qz::core::readDataFileObject(input);
    const bool reads = members.has_value();
    if (!reads) {
        QZ_FUZZ_CHECK(!qz::core::configShowsSetUp(input), "an unreadable config proves nothing");
        QZ_FUZZ_CHECK(!qz::core::statusShowsSetUp(input), "an unreadable status proves nothing");
    } else {
        for (const auto& member : *members) {
            QZ_FUZZ_CHECK(member.value.data() >= input.data() &&
                              member.value.data() + member.value.size() <= input.data() + input.size(),
                          "a value is a span of the text");
            const std::string alone = "{\"k\":" + std::string(member.value) + "}";
            const auto again = qz::core::readJsonObject(alone);
            QZ_FUZZ_CHECK(again && again->size() == 1 && (*again)[0].value == member.value,
                          "a member's value reads back as that one value");
        }
    }

    if (input.substr(0, 3) != "\xEF\xBB\xBF") {
        QZ_FUZZ_CHECK(qz::core::readDataFileObject("\xEF\xBB\xBF" + std::string(input)).has_value() == reads,
                      "a byte-order mark changes nothing");
    }
    QZ_FUZZ_CHECK(qz::core::readDataFileObject(std::string(input) + " \t\r\n").has_value() == reads,
                  "white space after the text changes nothing");
    QZ_FUZZ_CHECK(!qz::core::readDataFileObject(std::string(input) + '\0').has_value(),
                  "a NUL after the text makes it unreadable");
    return 0;
}
