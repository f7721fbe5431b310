#pragma once
// The path rules the uninstall checks read registered paths by: Windows rules
// (drive, UNC and verbatim prefixes, both slashes as separators, ASCII case
// folding) and, for the Linux build, POSIX rules. Pure text logic on UTF-8:
// nothing here touches the disk.

#include <optional>
#include <string>
#include <string_view>

namespace qz::core {

class PathRules {
public:
    virtual ~PathRules() = default;
    // A root and, on Windows, a drive or UNC prefix (verbatim forms included).
    virtual bool isAbsolute(std::string_view path) const = 0;
    // No `..` component; on Windows a `.` component counts in the `\\?\`
    // verbatim form only (elsewhere it is skipped as the path is read).
    virtual bool isNormalized(std::string_view path) const = 0;
    // The last component when it is a name (not a root, prefix or `..`).
    virtual std::optional<std::string> fileName(std::string_view path) const = 0;
    // The text before the last component, trailing separators and skipped
    // `.` components trimmed, never shorter than prefix and root.
    virtual std::optional<std::string> parent(std::string_view path) const = 0;
    // Whether two names or folder texts are the same for this system:
    // Windows folds ASCII letters, POSIX compares exactly.
    virtual bool sameText(std::string_view a, std::string_view b) const = 0;
};

const PathRules& windowsPathRules();
const PathRules& posixPathRules();

// The rules of the system this build runs on.
const PathRules& nativePathRules();

}  // namespace qz::core
