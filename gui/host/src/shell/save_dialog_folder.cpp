/*
 * Picks start folders for the dialogs, taking the first candidate that exists.
 */
#include "shell/save_dialog_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qz::shell {

QString saveDialogStartFolder() {
    for (const auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation}) {
        // The returned path may be empty or name a folder that does not exist, hence the test
        // below.
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) return QDir::cleanPath(folder);
    }
    return QDir::homePath();
}

QString folderPickerStartFolder() {
#if defined(_WIN32)
    return {};
#else
    // Qt's own dialog would open in the working folder.
    return QDir::homePath();
#endif
}

}  // namespace qz::shell
