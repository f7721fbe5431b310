#pragma once
// Where the dialogs open. The Save dialog: the member's Desktop, or
// Documents when there is no Desktop folder, else the home folder. The
// folder picker: the system's own choice where the system dialog makes one
// (Windows), else the home folder. Never the program's working folder (for
// an installed program that is wherever it was started from).

#include <QString>

namespace qz::shell {

// Looked up afresh on every call through QStandardPaths; a folder counts only
// when it exists.
QString saveDialogStartFolder();

// The folder picker's start: empty where the system's dialog chooses (it
// then remembers the member's last folder), else the home folder.
QString folderPickerStartFolder();

}  // namespace qz::shell
