/*
 * Checks a registered uninstall command against the path of the running executable, working on
 * text only. `trimWhiteSpace` strips Unicode white space by its UTF-8 byte sequences, first around
 * the whole value and then around what follows the closing quote. `checkRegisteredUninstaller`
 * tests form, arguments, path shape, file name and folder in that order and stops at the first
 * failure.
 */
#include "core/uninstall_checks.h"

namespace qz::core {
namespace {

// Length of the white-space character (Unicode White_Space) at the start of
// `s`, or 0.
size_t whiteSpaceAt(std::string_view s) {
    if (s.empty()) return 0;
    const unsigned char c = static_cast<unsigned char>(s[0]);
    // The one-byte cases: space, and tab through carriage return.
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    static constexpr std::string_view kWide[] = {
        "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
        "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
        "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
    };
    for (auto w : kWide) {
        // `substr` shortens itself to what is left, so a text that ends inside a sequence just
        // compares unequal.
        if (s.substr(0, w.size()) == w) return w.size();
    }
    return 0;
}

// Length of the white-space character that ends `s`, or 0.
size_t whiteSpaceBefore(std::string_view s) {
    // No listed sequence is longer than three bytes. The match must fill the whole tail: for "a"
    // followed by C2 A0, the tail A0 alone matches nothing and the tail C2 A0 matches with length
    // 2.
    for (size_t n = 1; n <= 3 && n <= s.size(); ++n) {
        const std::string_view tail = s.substr(s.size() - n);
        if (whiteSpaceAt(tail) == n) return n;
    }
    return 0;
}

Outcome<std::string> fail(const char* text) { return Outcome<std::string>::failure(text); }

}  // namespace

// The result is a view into the caller's text and must not outlive it. Text made only of white
// space becomes empty.
std::string_view trimWhiteSpace(std::string_view text) {
    while (size_t n = whiteSpaceAt(text)) text.remove_prefix(n);
    while (size_t n = whiteSpaceBefore(text)) text.remove_suffix(n);
    return text;
}

Outcome<std::string> checkRegisteredUninstaller(std::string_view currentExe, std::string_view uninstallString,
                                                const PathRules& rules) {
    const std::string_view value = trimWhiteSpace(uninstallString);
    if (value.empty() || value.front() != '"') return fail("registered uninstaller is not quoted");
    // The search starts after the opening quote. For `""` the closing quote is found at 1, the
    // path is empty, and the test for an absolute path refuses it.
    const size_t closing = value.find('"', 1);
    if (closing == std::string_view::npos) return fail("registered uninstaller quote is incomplete");

    const std::string registered(value.substr(1, closing - 1));
    const std::string_view arguments = trimWhiteSpace(value.substr(closing + 1));
    if (!arguments.empty() && !(arguments.size() == 2 && arguments[0] == '/' && (arguments[1] == 'S' || arguments[1] == 's'))) {
        return fail("registered uninstaller has unexpected arguments");
    }

    if (!rules.isAbsolute(currentExe) || !rules.isAbsolute(registered)) return fail("uninstaller paths must be absolute");
    if (!rules.isNormalized(registered)) return fail("registered uninstaller path is not normalized");
    const auto name = rules.fileName(registered);
    // A bare root such as `C:\` passes both tests above but has no last component, so `name` must
    // be tested before it is read.
    if (!name) return fail("registered uninstaller has no file name");
    if (!rules.sameText(*name, "uninstall.exe")) return fail("registered target is not uninstall.exe");

    const auto installDir = rules.parent(currentExe);
    if (!installDir) return fail("current executable has no install directory");
    const auto registeredDir = rules.parent(registered);
    if (!registeredDir) return fail("registered uninstaller has no install directory");
    // Only the parent folders are compared, so the name of the running executable does not matter.
    if (!rules.sameText(*installDir, *registeredDir)) {
        return fail("registered uninstaller is outside the current install directory");
    }
    return Outcome<std::string>::success(registered);
}

}  // namespace qz::core
