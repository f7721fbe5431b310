#include "platform/uninstall_registration.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/io_error.h"

namespace qz::platform {
namespace {

// Where the Linux installer writes the registration.
std::filesystem::path registrationFile() {
    std::filesystem::path base;
    // Only an absolute XDG_DATA_HOME counts; a relative or empty one falls through to HOME.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
        base = data;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        base = std::filesystem::path(home) / ".local" / "share";
    }
    return base / "quorvane" / "uninstall.json";
}

using Result = Outcome<std::string, RegistrationError>;

Result failed(RegistrationError::Step step, std::string error) { return Result::failure({step, std::move(error)}); }

}  // namespace

Result readUninstallRegistration() {
    using Step = RegistrationError::Step;
    std::ifstream in(registrationFile(), std::ios::binary);
    if (!in) return failed(Step::Open, lastOsError().text);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return failed(Step::Read, lastOsError().text);

    // With exceptions turned off, malformed input, including an empty file, yields a discarded
    // value instead of throwing.
    const auto doc = nlohmann::json::parse(bytes.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        return failed(Step::Read, "the registration file is not a JSON object");
    }
    const auto value = doc.find("UninstallString");
    // A missing key borrows the system's "no such file" text.
    if (value == doc.end()) return failed(Step::Read, osError(ENOENT).text);
    if (value->is_string()) return Result::success(value->get<std::string>());
    if (value->is_array()) {
        std::string joined;
        for (const auto& line : *value) {
            if (!line.is_string()) return failed(Step::Read, "the registered value is not text");
            // Comparing addresses puts a line feed before each element but the first, even after
            // empty ones: ["", "a"] gives "\na". An empty array gives an empty text.
            if (!joined.empty() || &line != &value->front()) joined += '\n';
            joined += line.get<std::string>();
        }
        return Result::success(std::move(joined));
    }
    return failed(Step::Read, "the registered value is not text");
}

}  // namespace qz::platform
