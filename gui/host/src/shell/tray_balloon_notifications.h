#pragma once
// Notifications as a balloon of the tray icon, the delivery on Windows (where
// Windows 10 and 11 show the balloon as a toast). A click on one of ours
// comes back as the icon's messageClicked and runs `onClicked` (which shows
// and focuses the window).

#include <functional>

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include "shell/notifier.h"

class QSystemTrayIcon;

namespace qz::shell {

class TrayBalloonNotifications : public QObject, public Notifier {
    Q_OBJECT
public:
    using TrayIcon = std::function<QSystemTrayIcon*()>;
    // Puts one balloon up on the icon. The program's is showOnIcon; the
    // shell's tests pass their own, since a balloon leaves no trace that a
    // program can read back.
    using ShowBalloon = std::function<void(QSystemTrayIcon& icon, const QString& title, const QString& body)>;

    TrayBalloonNotifications(TrayIcon trayIcon, std::function<void()> onClicked, ShowBalloon show = showOnIcon,
                             QObject* parent = nullptr);

    // Granted while the tray icon is shown: the balloon needs it, and the
    // notification area takes balloons from every icon it shows.
    bool permissionGranted() const override;

    // Shows the balloon at once and answers in line: with a count of the
    // balloons posted, or with a text when there is no tray icon to show it.
    void notify(const QString& title, const QString& body, Sent done) override;

    // QSystemTrayIcon::showMessage with the application's icon.
    static void showOnIcon(QSystemTrayIcon& icon, const QString& title, const QString& body);
    static constexpr int kShownForMs = 10000;

private:
    QSystemTrayIcon* shownIcon() const;
    void listenForClicks(QSystemTrayIcon* icon);

    TrayIcon trayIcon_;
    std::function<void()> onClicked_;
    ShowBalloon show_;
    QPointer<QSystemTrayIcon> listening_;
    QMetaObject::Connection clicks_;
    unsigned posted_ = 0;
};

}  // namespace qz::shell
