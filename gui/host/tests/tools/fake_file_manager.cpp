// A file manager for the reveal_item tests: owns org.freedesktop.FileManager1
// on the session bus (or the bus that started it) and appends the URIs of
// every ShowItems call, one per line, to the file named by --record.
// Prints "ready" once it owns the name.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QStringList>
#include <QTimer>

#include <cstdio>

namespace {

constexpr auto kName = "org.freedesktop.FileManager1";
constexpr auto kPath = "/org/freedesktop/FileManager1";

class RecordingFileManager : public QDBusVirtualObject {
public:
    explicit RecordingFileManager(QString recordPath) : recordPath_(std::move(recordPath)) {}

    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.FileManager1\">"
            "<method name=\"ShowItems\"><arg type=\"as\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/></method>"
            "<method name=\"ShowFolders\"><arg type=\"as\" direction=\"in\"/><arg type=\"s\" "
            "direction=\"in\"/></method>"
            "</interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String(kName)) return false;
        if (message.member() == QLatin1String("ShowItems") || message.member() == QLatin1String("ShowFolders")) {
            const QStringList uris = message.arguments().value(0).toStringList();
            QFile log(recordPath_);
            if (log.open(QIODevice::Append)) {
                for (const QString& uri : uris) log.write((message.member() + ' ' + uri + '\n').toUtf8());
            }
            connection.send(message.createReply());
            return true;
        }
        return false;
    }

private:
    QString recordPath_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--record"));
    if (at < 0 || at + 1 >= args.size()) {
        std::fprintf(stderr, "usage: qz-fake-file-manager --record FILE\n");
        return 1;
    }
    const QByteArray starter = qgetenv("DBUS_STARTER_ADDRESS");
    QDBusConnection bus = starter.isEmpty()
                              ? QDBusConnection::sessionBus()
                              : QDBusConnection::connectToBus(QString::fromUtf8(starter), QStringLiteral("starter"));
    RecordingFileManager manager(args.at(at + 1));
    if (!bus.registerVirtualObject(QLatin1String(kPath), &manager) || !bus.registerService(QLatin1String(kName))) {
        std::fprintf(stderr, "cannot own %s\n", kName);
        return 2;
    }
    // Leave with the bus: a file manager the bus started must not outlive it.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&bus] {
        if (!bus.isConnected()) QCoreApplication::quit();
    });
    watch.start(200);
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
