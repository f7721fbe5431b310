#pragma once
// Reads the entries of a Windows icon file (.ico): each entry's size and its
// image bytes (a PNG stream, or a device-independent bitmap for old entries).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/outcome.h"

namespace qz::core {

struct IcoEntry {
    int width = 0;  // 256 for an entry whose directory byte is 0
    int height = 0;
    bool isPng = false;
    std::string_view bytes;  // a view into the file's bytes
};

Outcome<std::vector<IcoEntry>> parseIco(std::string_view file);

}  // namespace qz::core
