#pragma once
// Notifications through the desktop's notification service
// (org.freedesktop.Notifications on the session bus), the delivery on Linux.
// A click on one of ours runs `onClicked` (which shows and focuses the window).

#include <functional>
#include <set>

#include <QObject>
#include <QString>

#include "core/outcome.h"
#include "shell/notifier.h"

namespace qz::shell {

class DesktopNotifications : public QObject, public Notifier {
    Q_OBJECT
public:
    DesktopNotifications(QString appName, std::function<void()> onClicked, QObject* parent = nullptr);

    // Whether the desktop lets this app post notifications: a notification
    // service is running on the session bus or can be started there.
    bool permissionGranted() const override;

    // Posts one notification without waiting for the service: `done` runs
    // later on this object's thread with the notification's id, or with the
    // service's error text (also when it has not answered within
    // kReplyTimeoutMs). The UI thread is never held while a service is slow
    // or hung.
    void notify(const QString& title, const QString& body, Sent done) override;

    static constexpr int kReplyTimeoutMs = 5000;

private slots:
    void onActionInvoked(uint id, const QString& actionKey);

private:
    void remember(uint id);
    void listenForClicks();

    QString appName_;
    std::function<void()> onClicked_;
    std::set<uint> ours_;
    bool listening_ = false;
};

}  // namespace qz::shell
