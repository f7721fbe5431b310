#pragma once
// One reading of a data file's text (config.json, status.json), the same as
// the page's: an optional UTF-8 byte-order mark (the daemon may write one),
// then one JSON object with nothing but JSON white space (space, tab, CR, LF)
// around it. JSON as the page's JSON.parse reads it: numbers of any size
// (1e400, 64-bit ids), escaped lone surrogates, nesting to any depth (no
// recursion), and for a key given twice the last member counts. Invalid
// UTF-8, a NUL or any other byte outside the grammar makes the whole text
// unreadable.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz::core {

// One member of an object: its key decoded (a lone surrogate as its three
// bytes), and its value's exact text.
struct JsonMember {
    std::string key;
    std::string_view value;
};

// The members of the object `text` holds, in file order (duplicates
// included); nullopt when `text` is not exactly one JSON object with JSON
// white space around it. No byte-order mark is skipped here.
std::optional<std::vector<JsonMember>> readJsonObject(std::string_view text);

// A data file's top-level members (readJsonObject after one optional
// byte-order mark); nullopt when the file does not read as a JSON object.
std::optional<std::vector<JsonMember>> readDataFileObject(std::string_view text);

// The value of the last member named `key`, or nullptr.
const std::string_view* lastMemberValue(const std::vector<JsonMember>& members, std::string_view key);

}  // namespace qz::core
