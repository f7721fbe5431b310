// Reads one JSON string per line on standard input and prints, per line, how
// the `open_url` address policy judges it: "openable", "not-web" or
// "unparseable" ("bad-line" for a line that is not a JSON string). Used by the
// differential test against a WHATWG URL parser.

#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/web/url_policy.h"

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto value = nlohmann::json::parse(line, nullptr, false);
        if (!value.is_string()) {
            std::cout << "bad-line\n";
            continue;
        }
        switch (qz::core::judgeUrl(value.get<std::string>())) {
        case qz::core::UrlVerdict::Openable: std::cout << "openable\n"; break;
        case qz::core::UrlVerdict::NotWeb: std::cout << "not-web\n"; break;
        case qz::core::UrlVerdict::Unparseable: std::cout << "unparseable\n"; break;
        }
    }
    return 0;
}
