/*
 * Decides from text alone whether a registered uninstall command may be used. The command is first
 * split at its quotes into a path and an argument tail; the path and the running executable then
 * go through the given PathRules, which decide what absolute, file name, parent and equal mean.
 * The first failing step ends the check, and success hands back just the unquoted path, without
 * the arguments.
 */
#include "core/uninstall/uninstall_checks.h"

#include "core/text.h"

namespace qz::core {
namespace {

Outcome<std::string> fail(const char* text) { return Outcome<std::string>::failure(text); }

}  // namespace

Outcome<std::string> checkRegisteredUninstaller(std::string_view currentExe, std::string_view uninstallString,
                                                const PathRules& rules) {
    const std::string_view value = trimUnicodeWhitespace(uninstallString);
    if (value.empty() || value.front() != '"') return fail("registered uninstaller is not quoted");
    const size_t closing = value.find('"', 1);
    if (closing == std::string_view::npos) return fail("registered uninstaller quote is incomplete");

    const std::string registered(value.substr(1, closing - 1));
    const std::string_view arguments = trimUnicodeWhitespace(value.substr(closing + 1));
    if (!arguments.empty() &&
        !(arguments.size() == 2 && arguments[0] == '/' && (arguments[1] == 'S' || arguments[1] == 's'))) {
        return fail("registered uninstaller has unexpected arguments");
    }

    if (!rules.isAbsolute(currentExe) || !rules.isAbsolute(registered))
        return fail("uninstaller paths must be absolute");
    // The folder comparison further down is textual and does not resolve "..", so such a path is
    // refused before it gets there.
    if (!rules.isNormalized(registered)) return fail("registered uninstaller path is not normalized");
    const auto name = rules.fileName(registered);
    if (!name) return fail("registered uninstaller has no file name");
    if (!rules.sameText(*name, "uninstall.exe")) return fail("registered target is not uninstall.exe");

    const auto installDir = rules.parent(currentExe);
    if (!installDir) return fail("current executable has no install directory");
    const auto registeredDir = rules.parent(registered);
    if (!registeredDir) return fail("registered uninstaller has no install directory");
    if (!rules.sameText(*installDir, *registeredDir)) {
        return fail("registered uninstaller is outside the current install directory");
    }
    return Outcome<std::string>::success(registered);
}

}  // namespace qz::core
