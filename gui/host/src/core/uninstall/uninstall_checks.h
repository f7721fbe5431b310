#pragma once
// The checks the uninstall makes on the registered uninstall command before
// anything touches the disk: its form (a quoted path, optionally `/S`), and
// that it names `uninstall.exe` in the running executable's own folder.

#include <string>
#include <string_view>

#include "core/outcome.h"
#include "core/uninstall/uninstall_path_rules.h"

namespace qz::core {

// Trims the registered value and checks it, in order, against the running
// executable's path. Answers the registered uninstaller's path (the text
// between the quotes), or the first failing check's text:
// "registered uninstaller is not quoted", "registered uninstaller quote is
// incomplete", "registered uninstaller has unexpected arguments",
// "uninstaller paths must be absolute", "registered uninstaller path is not
// normalized", "registered uninstaller has no file name", "registered target
// is not uninstall.exe", "current executable has no install directory",
// "registered uninstaller has no install directory", "registered uninstaller
// is outside the current install directory".
Outcome<std::string> checkRegisteredUninstaller(std::string_view currentExe, std::string_view uninstallString,
                                                const PathRules& rules);

}  // namespace qz::core
