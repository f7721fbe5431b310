/*
 * Walks the candidate folders in order of preference; a location that Qt names but that is missing
 * on disk falls through to the next.
 */
#include "shell/save_dialog_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qz::shell {

QString saveDialogStartFolder() {
    for (const auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) return QDir::cleanPath(folder);
    }
    return QDir::homePath();
}

}  // namespace qz::shell
