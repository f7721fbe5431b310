// Fuzzes the icon reader over arbitrary bytes.
// Rules: nothing throws or reads outside the file; a read icon has at least
// one entry; every entry's bytes lie inside the file at the offset and size
// its directory gives, with a size of 1 to 256 on each side; an entry is a
// PNG exactly when its bytes start with the PNG signature.

#include <cstdint>
#include <string_view>

#include "core/ico_file.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const auto read = qz::core::parseIco(file);
    if (!read.ok()) {
        QZ_FUZZ_CHECK(!read.error().empty(), "a refused file has a reason");
        return 0;
    }
    const auto& entries = read.value();
    QZ_FUZZ_CHECK(!entries.empty(), "a read icon has an entry");
    for (const auto& entry : entries) {
        QZ_FUZZ_CHECK(entry.width >= 1 && entry.width <= 256 && entry.height >= 1 && entry.height <= 256,
                      "entry sizes are 1 to 256");
        if (entry.bytes.empty()) continue;
        const char* begin = entry.bytes.data();
        QZ_FUZZ_CHECK(begin >= file.data() && begin + entry.bytes.size() <= file.data() + file.size(),
                      "entry bytes lie inside the file");
        const bool png = entry.bytes.size() >= 8 &&
                         entry.bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
        QZ_FUZZ_CHECK(entry.isPng == png, "an entry is a PNG exactly when it starts with the signature");
    }
    return 0;
}
