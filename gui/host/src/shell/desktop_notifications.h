#pragma once
// Notifications through the desktop's notification service
// (org.freedesktop.Notifications on the session bus), the delivery on Linux.
// A click on one of ours runs `onClicked` (which shows and focuses the window).
// Each notification carries the program's picture as the "image-data" hint,
// so the desktop shows it whether or not an icon theme knows the program.

#include <functional>
#include <set>

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include "core/outcome.h"
#include "shell/notifier.h"

class QDBusArgument;

namespace qz::shell {

// The "image-data" hint's value: (iiibiiay) = width, height, row stride,
// has alpha, bits per sample, channels, the pixel rows.
struct NotificationImage {
    int width = 0;
    int height = 0;
    int rowStride = 0;
    bool hasAlpha = true;
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray data;
};

QDBusArgument& operator<<(QDBusArgument& arg, const NotificationImage& image);
const QDBusArgument& operator>>(const QDBusArgument& arg, NotificationImage& image);

class DesktopNotifications : public QObject, public Notifier {
    Q_OBJECT
public:
    DesktopNotifications(QString appName, std::function<void()> onClicked, QObject* parent = nullptr,
                         const QIcon& icon = QIcon());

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

public:
    // The Notify call's hints: "image-data" with the picture at 64 px (as
    // RGBA rows), none for a null icon.
    static QVariantMap hintsFor(const QImage& picture);
    // The picture a notification carries: the icon at 64 px, or null.
    static QImage pictureOf(const QIcon& icon);

private:
    void remember(uint id);
    void listenForClicks();

    QString appName_;
    std::function<void()> onClicked_;
    QVariantMap hints_;
    std::set<uint> ours_;
    bool listening_ = false;
};

}  // namespace qz::shell
