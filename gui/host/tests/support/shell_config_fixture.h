#pragma once
// The shell configuration the build compiles in (the build's
// shell-config.json), so the shell's tests route against the real grants.

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "core/config/shell_config.h"

namespace qz::shelltest {

inline core::ShellConfig builtShellConfig() {
    std::ifstream in(QZ_SHELL_CONFIG_PATH);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = core::parseShellConfig(text.str());
    if (!in || !parsed.ok())
        throw std::runtime_error("cannot read the built shell configuration " QZ_SHELL_CONFIG_PATH);
    return std::move(parsed.value());
}

}  // namespace qz::shelltest
