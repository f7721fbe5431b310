// Reads one JSON string per line on standard input, a data file's text, and
// prints per line how the boot-hide watcher's reader takes it as config.json:
// "unreadable", "object" or "object set-up" ("bad-line" for a line that is
// not a JSON string). Used by the differential test against the page's
// reader.

#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/setup/data_file_json.h"
#include "core/setup/setup_evidence.h"

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto value = nlohmann::json::parse(line, nullptr, false);
        if (!value.is_string()) {
            std::cout << "bad-line\n";
            continue;
        }
        const auto text = value.get<std::string>();
        if (!qz::core::readDataFileObject(text)) {
            std::cout << "unreadable\n";
            continue;
        }
        std::cout << (qz::core::configShowsSetUp(text) ? "object set-up\n" : "object\n");
    }
    return 0;
}
