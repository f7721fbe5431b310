/*
 * Builds the tray icon with its menu and switches it between the normal and the attention look.
 * User events go from the menu and icon to the two functions in the actions, which create calls
 * without testing, so both must be set. Once remove has run, the attention switch does nothing.
 */
#include "shell/tray.h"

#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "core/ico_file.h"

namespace qz::shell {

QIcon decodeAttentionIcon() {
    QFile file(QStringLiteral(":/icons/attention.ico"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    const auto entries = core::parseIco(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (!entries.ok()) return {};
    QIcon icon;
    for (const auto& entry : entries.value()) {
        QImage image;
        const auto* data = reinterpret_cast<const uchar*>(entry.bytes.data());
        const int size = static_cast<int>(entry.bytes.size());
        // PNG entries are read as exactly that format; for others Qt detects the format from the
        // bytes. An entry that fails is skipped, so the icon is null only when none could be read.
        if (entry.isPng ? image.loadFromData(data, size, "PNG") : image.loadFromData(data, size)) {
            icon.addPixmap(QPixmap::fromImage(image));
        }
    }
    return icon;
}

Tray::~Tray() { remove(); }

core::Outcome<std::unique_ptr<Tray>> Tray::create(const QString& productName, const QIcon& normalIcon,
                                                  TrayActions actions) {
    using Result = core::Outcome<std::unique_ptr<Tray>>;
    // Both checks come before anything is built, so a failure leaves nothing to undo.
    if (normalIcon.isNull()) return Result::failure("the default window icon is missing");
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return Result::failure("no system tray is available on this desktop");

    std::unique_ptr<Tray> tray(new Tray());
    tray->productName_ = productName;
    tray->normalIcon_ = normalIcon;
    tray->actions_ = std::move(actions);

    tray->menu_ = std::make_unique<QMenu>();
    QAction* open = tray->menu_->addAction(QStringLiteral("Open %1").arg(productName));
    open->setObjectName(QStringLiteral("open"));
    QAction* quit = tray->menu_->addAction(QStringLiteral("Quit"));
    quit->setObjectName(QStringLiteral("quit"));

    tray->icon_ = std::make_unique<QSystemTrayIcon>(normalIcon);
    tray->icon_->setObjectName(QString::fromLatin1(kTrayId));
    tray->icon_->setToolTip(productName);
    tray->icon_->setContextMenu(tray->menu_.get());

    // The plain pointer stays valid when the owning pointer is moved to the caller, because the
    // Tray itself does not move. The connections end with the menu and the icon, which the
    // destructor removes.
    Tray* self = tray.get();
    QObject::connect(open, &QAction::triggered, [self] { self->actions_.showAndFocus(); });
    QObject::connect(quit, &QAction::triggered, [self] { self->actions_.fullQuit(); });
    QObject::connect(tray->icon_.get(), &QSystemTrayIcon::activated, [self](QSystemTrayIcon::ActivationReason r) {
        // A left click (reported on release) shows the window; the menu opens
        // on a right click by itself; every other event does nothing.
        if (r == QSystemTrayIcon::Trigger) self->actions_.showAndFocus();
    });
    tray->icon_->show();
    return Result::success(std::move(tray));
}

void Tray::setAttention(bool on) {
    if (!icon_) return;
    if (on) {
        const QIcon attention = decodeAttentionIcon();
        // If the picture cannot be decoded, the icon stays as it was and only the tooltip tells of
        // the lost connection.
        if (!attention.isNull()) icon_->setIcon(attention);
        icon_->setToolTip(productName_ + QStringLiteral(" \u2014 connection lost"));
    } else {
        if (!normalIcon_.isNull()) icon_->setIcon(normalIcon_);
        icon_->setToolTip(productName_);
    }
}

// The icon goes before the menu because it refers to the menu without owning it. A second call,
// such as the destructor's after an explicit one, finds both empty and has no effect.
void Tray::remove() {
    if (icon_) icon_->hide();
    icon_.reset();
    menu_.reset();
}

}  // namespace qz::shell
