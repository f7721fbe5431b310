#include "shell/desktop_notifications.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QVariantMap>

namespace qz::shell {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kPictureSize = 64;

}  // namespace

QDBusArgument& operator<<(QDBusArgument& arg, const NotificationImage& image) {
    arg.beginStructure();
    arg << image.width << image.height << image.rowStride << image.hasAlpha << image.bitsPerSample << image.channels
        << image.data;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, NotificationImage& image) {
    arg.beginStructure();
    arg >> image.width >> image.height >> image.rowStride >> image.hasAlpha >> image.bitsPerSample >> image.channels >>
        image.data;
    arg.endStructure();
    return arg;
}

DesktopNotifications::DesktopNotifications(QString appName, std::function<void()> onClicked, QObject* parent,
                                           const QIcon& icon)
    : QObject(parent),
      appName_(std::move(appName)),
      onClicked_(std::move(onClicked)),
      hints_(hintsFor(pictureOf(icon))) {}

QImage DesktopNotifications::pictureOf(const QIcon& icon) {
    if (icon.isNull()) return {};
    return icon.pixmap(QSize(kPictureSize, kPictureSize)).toImage().convertToFormat(QImage::Format_RGBA8888);
}

QVariantMap DesktopNotifications::hintsFor(const QImage& picture) {
    if (picture.isNull()) return {};
    qDBusRegisterMetaType<NotificationImage>();
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    NotificationImage image;
    image.width = rgba.width();
    image.height = rgba.height();
    image.rowStride = static_cast<int>(rgba.bytesPerLine());
    image.data = QByteArray(reinterpret_cast<const char*>(rgba.constBits()),
                            static_cast<qsizetype>(rgba.sizeInBytes()));
    return {{QStringLiteral("image-data"), QVariant::fromValue(image)}};
}

void DesktopNotifications::listenForClicks() {
    // On the first notification, not at start: connecting to a named
    // service's signal asks the bus for the name's owner and waits for the
    // answer, a round trip every start paid before its tray icon. A click
    // can only follow a notification, so none is missed.
    if (listening_) return;
    listening_ = true;
    QDBusConnection::sessionBus().connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                                          SLOT(onActionInvoked(uint, QString)));
}

bool DesktopNotifications::permissionGranted() const {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) return false;
    if (bus.interface()->isServiceRegistered(kService)) return true;
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(kService);
}

void DesktopNotifications::notify(const QString& title, const QString& body, Sent done) {
    listenForClicks();
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The "default" action is what a click on the notification's body invokes.
    const QStringList actions{QStringLiteral("default"), QStringLiteral("Open")};
    call << appName_ << uint(0) << QString() << title << body << actions << hints_ << int(-1);
    // Sent and answered later: a service that is slow or never answers must
    // not hold the tray and the window (the bus ends the wait after the
    // time-out with a "no reply" error).
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, kReplyTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, done = std::move(done)](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<uint> reply = *w;
                if (reply.isError()) {
                    done(core::Outcome<unsigned>::failure(reply.error().message().toStdString()));
                    return;
                }
                remember(reply.value());
                done(core::Outcome<unsigned>::success(reply.value()));
            });
}

void DesktopNotifications::remember(uint id) {
    // Some servers report the close before the click, so ids are kept (a
    // bounded number of them) rather than dropped when closed.
    if (ours_.size() >= 256) ours_.erase(ours_.begin());
    ours_.insert(id);
}

void DesktopNotifications::onActionInvoked(uint id, const QString& actionKey) {
    if (ours_.count(id) == 0) return;
    ours_.erase(id);
    if (actionKey == QLatin1String("default") && onClicked_) onClicked_();
}

}  // namespace qz::shell
