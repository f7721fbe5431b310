#include "shell/tray_balloon_notifications.h"

#include <QGuiApplication>
#include <QIcon>
#include <QSystemTrayIcon>

namespace qz::shell {

TrayBalloonNotifications::TrayBalloonNotifications(TrayIcon trayIcon, std::function<void()> onClicked, ShowBalloon show,
                                                   QObject* parent)
    : QObject(parent), trayIcon_(std::move(trayIcon)), onClicked_(std::move(onClicked)), show_(std::move(show)) {}

QSystemTrayIcon* TrayBalloonNotifications::shownIcon() const {
    QSystemTrayIcon* icon = trayIcon_ ? trayIcon_() : nullptr;
    return icon != nullptr && icon->isVisible() ? icon : nullptr;
}

bool TrayBalloonNotifications::permissionGranted() const { return shownIcon() != nullptr; }

void TrayBalloonNotifications::notify(const QString& title, const QString& body, Sent done) {
    QSystemTrayIcon* icon = shownIcon();
    if (icon == nullptr) {
        done(core::Outcome<unsigned>::failure("the tray icon is not shown"));
        return;
    }
    listenForClicks(icon);
    show_(*icon, title, body);
    done(core::Outcome<unsigned>::success(++posted_));
}

void TrayBalloonNotifications::listenForClicks(QSystemTrayIcon* icon) {
    // One connection, made with the first balloon, to the icon the balloons
    // go to: a tray icon made anew takes the clicks over, and a click is
    // never counted twice. Every balloon of the program's own tray icon is
    // one of ours.
    if (listening_ == icon && clicks_) return;
    disconnect(clicks_);
    listening_ = icon;
    clicks_ = connect(icon, &QSystemTrayIcon::messageClicked, this, [this] {
        if (onClicked_) onClicked_();
    });
}

void TrayBalloonNotifications::showOnIcon(QSystemTrayIcon& icon, const QString& title, const QString& body) {
    const QIcon appIcon = QGuiApplication::windowIcon();
    if (appIcon.isNull()) icon.showMessage(title, body, QSystemTrayIcon::Information, kShownForMs);
    else icon.showMessage(title, body, appIcon, kShownForMs);
}

}  // namespace qz::shell
