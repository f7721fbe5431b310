#include "core/ico_file.h"

namespace qz::core {
namespace {

// Goes from the last byte down, so the first ends up lowest: 34 12 gives 0x1234. The caller must
// have checked that the range lies inside `s`.
uint32_t le(std::string_view s, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
    return v;
}

}  // namespace

Outcome<std::vector<IcoEntry>> parseIco(std::string_view file) {
    using Result = Outcome<std::vector<IcoEntry>>;
    if (file.size() < 6 || le(file, 0, 2) != 0 || le(file, 2, 2) != 1) return Result::failure("not an icon file");
    const uint32_t count = le(file, 4, 2);
    if (count == 0 || file.size() < 6 + 16 * static_cast<size_t>(count))
        return Result::failure("truncated icon directory");
    std::vector<IcoEntry> entries;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = 6 + 16 * static_cast<size_t>(i);
        const uint32_t w = le(file, at, 1), h = le(file, at + 1, 1);
        const uint32_t size = le(file, at + 8, 4), offset = le(file, at + 12, 4);
        if (offset > file.size() || size > file.size() - offset) return Result::failure("icon entry outside the file");
        IcoEntry e;
        e.width = w == 0 ? 256 : static_cast<int>(w);
        e.height = h == 0 ? 256 : static_cast<int>(h);
        e.bytes = file.substr(offset, size);
        e.isPng = e.bytes.size() >= 8 && e.bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
        entries.push_back(e);
    }
    return Result::success(std::move(entries));
}

}  // namespace qz::core
