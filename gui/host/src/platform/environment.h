#pragma once
// Reading one environment variable.

#include <string>
#include <string_view>

namespace qz::platform {

struct EnvVar {
    enum class State {
        Missing,     // not set
        Bytes,       // set; `value` holds the raw bytes (UTF-8 when valid, unchecked)
        NotUnicode,  // set but not valid Unicode; `value` holds its quoted, escaped form
    };
    State state = State::Missing;
    std::string value;
};

// POSIX answers Missing or Bytes (the caller checks the encoding); Windows,
// whose variables are UTF-16, answers Bytes (as UTF-8) or NotUnicode itself.
EnvVar readEnv(std::string_view name);

}  // namespace qz::platform
