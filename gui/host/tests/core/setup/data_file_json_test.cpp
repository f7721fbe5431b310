#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/setup/data_file_json.h"
#include "core/setup/setup_evidence.h"

namespace {

// A case's text, with `<nest>` standing for a list nested `nest` deep.
std::string caseText(const nlohmann::json& c) {
    auto text = c.at("text").get<std::string>();
    const auto at = text.find("<nest>");
    if (at != std::string::npos) {
        const auto depth = c.at("nest").get<std::size_t>();
        text.replace(at, 6, std::string(depth, '[') + std::string(depth, ']'));
    }
    return text;
}

}  // namespace

// The table is shared with the page's tests (gui/tests/fixtures): the host
// reads every text as its `reads` and `setUp` columns say, as the page does.
TEST(DataFileJson, ReadsTheSharedTextsAsThePageDoes) {
    std::ifstream in(QZ_DATA_FILE_TEXTS);
    ASSERT_TRUE(in) << QZ_DATA_FILE_TEXTS;
    const auto fixture = nlohmann::json::parse(in);
    ASSERT_GT(fixture.at("cases").size(), 40u);
    for (const auto& c : fixture.at("cases")) {
        const auto text = caseText(c);
        EXPECT_EQ(qz::core::readDataFileObject(text).has_value(), c.at("reads").get<bool>()) << c.at("name");
        EXPECT_EQ(qz::core::configShowsSetUp(text), c.at("setUp").get<bool>()) << c.at("name");
    }
}

// Bytes that are not UTF-8 never reach the page (the file read refuses them),
// so the shared table cannot hold them; the host's reader refuses them itself.
TEST(DataFileJson, RefusesBytesThatAreNotUtf8) {
    for (std::string_view text : {"{\"paired\": true, \"x\": \"\xFF\"}", "{\"paired\": true}\xC3",
                                  "{\"paired\": true, \"x\": \"\xED\xA0\x80\"}", "\xFF\xFE{\"paired\": true}"}) {
        EXPECT_FALSE(qz::core::readDataFileObject(text).has_value()) << text;
        EXPECT_FALSE(qz::core::configShowsSetUp(text)) << text;
    }
}

TEST(DataFileJson, KeepsEachMembersKeyAndExactValueText) {
    const auto members = qz::core::readDataFileObject(
        "\xEF\xBB\xBF{ \"guildId\" :1234567890123456789,\n\t\"a\\u00e9\\ud83d\\ude00\": [ {\"x\": \"}\"} ] ,"
        "\"limit\": 1e400, \"s\": \"\\\"\", \"lone\\udc00\": {}}");
    ASSERT_TRUE(members.has_value());
    ASSERT_EQ(members->size(), 5u);
    EXPECT_EQ((*members)[0].key, "guildId");
    EXPECT_EQ((*members)[0].value, "1234567890123456789");
    EXPECT_EQ((*members)[1].key, "a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ((*members)[1].value, "[ {\"x\": \"}\"} ]");
    EXPECT_EQ((*members)[2].value, "1e400");
    EXPECT_EQ((*members)[3].value, "\"\\\"\"");
    EXPECT_EQ((*members)[4].key, "lone\xED\xB0\x80");
    EXPECT_EQ((*members)[4].value, "{}");
}

TEST(DataFileJson, StatusVersionIsAStringOfAtLeastOneCharacter) {
    EXPECT_TRUE(qz::core::statusShowsSetUp("\xEF\xBB\xBF{\"daemonVersion\": \"1.4.0\"}"));
    EXPECT_TRUE(qz::core::statusShowsSetUp("{\"daemonVersion\": \"\\u0000\"}"));
    EXPECT_FALSE(qz::core::statusShowsSetUp("{\"daemonVersion\": \"1\", \"daemonVersion\": \"\"}"));
    EXPECT_FALSE(qz::core::statusShowsSetUp("{\"daemonVersion\": 1e400}"));
}
