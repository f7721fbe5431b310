#pragma once
// The uninstall registration the installer leaves behind, read only.
//  - Windows: under HKEY_CURRENT_USER, the key
//    "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane Zevovevor",
//    value "UninstallString", opened with KEY_READ; HKEY_LOCAL_MACHINE is
//    never consulted.
//  - Linux: a per-user registration file written by the Linux installer,
//    ${XDG_DATA_HOME:-$HOME/.local/share}/quorvane/uninstall.json, holding
//    {"UninstallString": "\"/path/to/uninstall.exe\" /S"} (a string, or a
//    list of strings joined by line feeds like a multi-string value).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/outcome.h"

namespace qz::platform {

// Why the registration could not be read, and the system's error text.
struct RegistrationError {
    enum class Step {
        Open,  // the key (the file) cannot be opened
        Read,  // the value cannot be read as text
    };
    Step step = Step::Open;
    std::string text;
};

// The UninstallString as UTF-8.
Outcome<std::string, RegistrationError> readUninstallRegistration();

// Registry string types, by their Windows numbers.
enum class RegistryType : std::uint32_t { Sz = 1, ExpandSz = 2, MultiSz = 7 };

// Decodes the raw data of a string value: UTF-16 little-endian, unpaired
// surrogates replaced by U+FFFD, trailing NULs removed, and for a multi-
// string every remaining NUL turned into a line feed. An expandable string is
// not expanded. (A trailing odd byte is ignored.)
std::string decodeRegistryText(RegistryType type, std::string_view data);

}  // namespace qz::platform
