/*
 * Reads an environment variable as UTF-16 and converts it to UTF-8. A value that cannot be
 * converted strictly is returned as NotUnicode with a printable quoted form instead.
 */
#include "platform/environment.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qz::platform {
namespace {

// UTF-16 to UTF-8; false when the text holds an unpaired surrogate.
bool narrowStrict(const std::wstring& w, std::string& out) {
    // WideCharToMultiByte rejects a zero length, so empty text is handled here; out is left as it
    // was.
    if (w.empty()) return true;
    const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                      nullptr, nullptr);
    if (n <= 0) return false;
    out.assign(static_cast<size_t>(n), '\0');
    // The measuring call has already rejected invalid text, so the strict flag is not repeated.
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
    return true;
}

// Quoted form of UTF-16 text with unpaired surrogates shown as \u{XXXX}.
std::string quotedUtf16(const std::wstring& w) {
    std::string out = "\"";
    for (size_t i = 0; i < w.size(); ++i) {
        const wchar_t c = w[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        if (high && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
            std::string pair;
            // Both halves are converted together, since either one alone would fail the strict
            // conversion.
            narrowStrict(w.substr(i, 2), pair);
            out += pair;
            ++i;
        } else if (high || low) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
            out += buf;
        } else if (c == L'"') {
            out += "\\\"";
        } else if (c == L'\\') {
            out += "\\\\";
        } else {
            std::string one;
            narrowStrict(std::wstring(1, c), one);
            out += one;
        }
    }
    return out + "\"";
}

}  // namespace

EnvVar readEnv(std::string_view name) {
    const std::wstring wname = widen(name);
    const DWORD size = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
    // The size counts the terminating NUL, so a variable set to empty text reports 1 and is
    // returned as empty Bytes, not as Missing.
    if (size == 0) return {EnvVar::State::Missing, {}};
    std::vector<wchar_t> buf(size);
    const DWORD got = GetEnvironmentVariableW(wname.c_str(), buf.data(), size);
    const std::wstring value(buf.data(), got);
    std::string utf8;
    if (!narrowStrict(value, utf8)) return {EnvVar::State::NotUnicode, quotedUtf16(value)};
    return {EnvVar::State::Bytes, utf8};
}

}  // namespace qz::platform
