#pragma once
// The one conversion between the toolkit's text and filesystem paths. Every
// path that may hold text a member chose (profile, install folder, a saved
// file) goes through here, never through a narrow std::string, which Windows
// would read in the ANSI code page.

#include <filesystem>

#include <QString>

namespace qz::shell {

std::filesystem::path toPath(const QString& text);
QString fromPath(const std::filesystem::path& path);

}  // namespace qz::shell
