#include "shell/dialog_commands.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <memory>

#include "core/files/diagnostics_files.h"
#include "shell/path_text.h"
#include "shell/save_dialog_folder.h"

namespace qz::shell {
namespace {

using core::CommandResult;
using core::Json;
using core::Reply;

inline constexpr const char* kChannelClosed = "channel closed";

// What to do with the path the user chose; answers through the reply.
using OnChosen = std::function<void(const QString& chosen, const Reply& reply)>;

// Opens the dialog window-modally and returns at once; the event loop keeps
// serving the page meanwhile. The call is answered exactly once.
void openDialog(QWidget* parent, const std::function<void(QFileDialog&)>& configure, OnChosen onChosen,
                const Reply& reply) {
    auto* dialog = new QFileDialog(parent);
    configure(*dialog);
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, answered, reply, onChosen = std::move(onChosen)](int result) {
                         if (*answered) return;
                         *answered = true;
                         const QStringList chosen = dialog->selectedFiles();
                         dialog->deleteLater();
                         if (result != QDialog::Accepted || chosen.isEmpty()) {
                             reply(CommandResult::success(nullptr));
                             return;
                         }
                         onChosen(chosen.first(), reply);
                     });
    QObject::connect(dialog, &QObject::destroyed, [answered, reply] {
        if (*answered) return;
        *answered = true;
        reply(CommandResult::failure(kChannelClosed));
    });
    dialog->open();
}

std::string pathText(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdString();
}

}  // namespace

void registerDialogCommands(core::Dispatcher& dispatcher, QWidget* parent) {
    QPointer<QWidget> owner(parent);

    // No title and no filters: the system's defaults. It opens where the
    // system's dialog chooses, or in the home folder (never the working one).
    dispatcher.setHandler("pick_folder", [owner](const Json&, const Reply& reply) {
        openDialog(
            owner.data(),
            [](QFileDialog& d) {
                d.setFileMode(QFileDialog::Directory);
                d.setOption(QFileDialog::ShowDirsOnly, true);
                const QString start = folderPickerStartFolder();
                if (!start.isEmpty()) d.setDirectory(start);
            },
            [](const QString& chosen, const Reply& r) { r(CommandResult::success(pathText(chosen))); }, reply);
    });

    dispatcher.setHandler("save_diagnostics_via_dialog", [owner](const Json& args, const Reply& reply) {
        const QString filename = QString::fromStdString(args.at("filename").get<std::string>());
        auto contents = std::make_shared<const std::string>(args.at("contents").get<std::string>());
        openDialog(
            owner.data(),
            [filename](QFileDialog& d) {
                d.setAcceptMode(QFileDialog::AcceptSave);
                d.setFileMode(QFileDialog::AnyFile);
                // In the Desktop (or Documents) folder, not the working folder.
                d.setDirectory(saveDialogStartFolder());
                d.selectFile(filename);
            },
            [contents](const QString& chosen, const Reply& r) {
                const auto file = toPath(QFileInfo(chosen).absoluteFilePath()).make_preferred();
                r(core::saveDiagnosticsAt(file, *contents));
            },
            reply);
    });
}

}  // namespace qz::shell
