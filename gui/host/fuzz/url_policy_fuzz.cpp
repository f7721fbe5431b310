// Fuzzes the open_url address policy.
// Rules: nothing throws or reads outside the text; an openable address
// starts (after the white space the URL rules strip) with http: or https: in
// any letter case; the verdict does not change when leading or trailing
// spaces and controls are added, or when a tab or line break is put inside
// the address (the URL rules remove them everywhere).

#include <cstdint>
#include <string>
#include <string_view>

#include "core/web/url_policy.h"
#include "fuzz_check.h"

using qz::core::judgeUrl;
using qz::core::UrlVerdict;

namespace {

std::string lowerWithoutTabsAndBreaks(std::string_view text) {
    std::string out;
    size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
    for (size_t i = begin; i < end; ++i) {
        char c = text[i];
        if (c == '\t' || c == '\n' || c == '\r') continue;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        out += c;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const UrlVerdict verdict = judgeUrl(input);
    if (verdict == UrlVerdict::Openable) {
        const std::string plain = lowerWithoutTabsAndBreaks(input);
        QZ_FUZZ_CHECK(plain.rfind("http:", 0) == 0 || plain.rfind("https:", 0) == 0,
                      "only http and https addresses are openable");
    }

    const std::string padded = " \x01" + std::string(input) + "\x1f ";
    QZ_FUZZ_CHECK(judgeUrl(padded) == verdict, "outer spaces and controls do not change the verdict");

    // A tab or a line break inside the address, at a place the input picks.
    const size_t at = size == 0 ? 0 : data[0] % (size + 1);
    const char* breaks[] = {"\t", "\n", "\r"};
    const std::string broken = std::string(input.substr(0, at)) + breaks[size % 3] + std::string(input.substr(at));
    QZ_FUZZ_CHECK(judgeUrl(broken) == verdict, "a tab or line break inside does not change the verdict");
    return 0;
}
