// Fuzzes the uninstall's path checks under both path rules.
// Input: the running executable's path up to the first NUL, then the
// registered uninstall command.
// Rules: nothing throws or reads outside the text; a path's parent is a
// strictly shorter beginning of it and its file name is a separator-free
// piece of it; an accepted uninstaller is the text between the registered
// value's quotes, absolute, normalized, named uninstall.exe, and sits in the
// running executable's own folder.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/uninstall/uninstall_checks.h"
#include "core/uninstall/uninstall_path_rules.h"
#include "fuzz_check.h"

using namespace qz::core;

namespace {

void checkPathRules(const PathRules& rules, std::string_view path, bool windows) {
    (void)rules.isAbsolute(path);
    (void)rules.isNormalized(path);
    if (const auto parent = rules.parent(path)) {
        QZ_FUZZ_CHECK(parent->size() < path.size() && path.substr(0, parent->size()) == *parent,
                      "a parent is a strictly shorter beginning of the path");
    }
    if (const auto name = rules.fileName(path)) {
        QZ_FUZZ_CHECK(!name->empty() && path.find(*name) != std::string_view::npos,
                      "a file name is a piece of the path");
        QZ_FUZZ_CHECK(*name != "..", "a file name is not a parent step");
        // POSIX separates with `/` only; Windows with both slashes, except in
        // the verbatim form, where `/` is an ordinary character.
        const bool verbatim = windows && path.substr(0, 4) == "\\\\?\\";
        const bool slash = name->find('/') != std::string::npos, backslash = name->find('\\') != std::string::npos;
        QZ_FUZZ_CHECK(windows ? !backslash && (verbatim || !slash) : !slash, "a file name holds no separator");
    }
}

void checkUninstaller(const PathRules& rules, std::string_view exe, std::string_view registered) {
    const auto checked = checkRegisteredUninstaller(exe, registered, rules);
    if (!checked.ok()) {
        QZ_FUZZ_CHECK(!checked.error().empty(), "a refusal has a reason");
        return;
    }
    const std::string& path = checked.value();
    QZ_FUZZ_CHECK(registered.find("\"" + path + "\"") != std::string_view::npos,
                  "the accepted path is the text between the quotes");
    QZ_FUZZ_CHECK(rules.isAbsolute(path) && rules.isNormalized(path), "the accepted path is absolute and normalized");
    const auto name = rules.fileName(path);
    QZ_FUZZ_CHECK(name && rules.sameText(*name, "uninstall.exe"), "the accepted path names uninstall.exe");
    const auto folder = rules.parent(path), exeFolder = rules.parent(exe);
    QZ_FUZZ_CHECK(folder && exeFolder && rules.sameText(*folder, *exeFolder),
                  "the accepted path is in the executable's folder");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    const std::string_view exe = input.substr(0, nul);
    const std::string_view registered = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

    for (const bool windows : {true, false}) {
        const PathRules& rules = windows ? windowsPathRules() : posixPathRules();
        checkPathRules(rules, exe, windows);
        checkPathRules(rules, registered, windows);
        checkUninstaller(rules, exe, registered);
    }
    return 0;
}
