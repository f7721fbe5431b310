#pragma once
// Where the Save dialog opens: the member's Desktop, or Documents when there
// is no Desktop folder, else the home folder; never the program's working
// folder (for an installed program that is wherever it was started from).

#include <QString>

namespace qz::shell {

// Looked up afresh on every call through QStandardPaths; a folder counts only
// when it exists.
QString saveDialogStartFolder();

}  // namespace qz::shell
