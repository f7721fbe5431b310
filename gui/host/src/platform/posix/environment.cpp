/*
 * Copies a variable out of getenv; one set to nothing is Bytes with an empty value, not Missing.
 */
#include "platform/environment.h"

#include <cstdlib>
#include <string>

namespace qz::platform {

EnvVar readEnv(std::string_view name) {
    const char* raw = std::getenv(std::string(name).c_str());
    if (raw == nullptr) return {EnvVar::State::Missing, {}};
    return {EnvVar::State::Bytes, std::string(raw)};
}

}  // namespace qz::platform
