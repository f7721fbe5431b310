#include "shell/single_instance.h"

#include <cstdio>

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>

#include "platform/foreground.h"
#include "platform/instance_folder.h"
#include "shell/path_text.h"

namespace qz::shell {
namespace {

// The per-user folder of the lock (see platform/instance_folder.h); the
// user's temporary folder when the system names none. In the toolkit's form
// (forward slashes): on Windows the socket name built from it becomes a pipe
// name, which may not hold a backslash.
QString perUserFolder() {
    const auto folder = platform::instanceLockFolder();
    if (folder.ok()) return QDir::fromNativeSeparators(fromPath(folder.value()));
    std::fprintf(stderr, "Quorvane Zevovevor: %s; the instance lock goes to the temporary folder\n",
                 folder.error().c_str());
    return QDir::tempPath();
}

constexpr char kShowMessage[] = "show\n";

}  // namespace

SingleInstance::SingleInstance(const QString& identifier, QObject* parent) : QObject(parent) {
    const QString folder = perUserFolder();
    socketName_ = QDir(folder).filePath(identifier + QStringLiteral(".instance"));
    lock_ = std::make_unique<QLockFile>(QDir(folder).filePath(identifier + QStringLiteral(".lock")));
    // A lock left by a crashed instance is taken over (its process is gone).
    lock_->setStaleLockTime(0);
}

bool SingleInstance::claimOrHandOver() {
    if (!lock_->tryLock(0)) {
        handOver();
        return false;
    }
    QLocalServer::removeServer(socketName_);  // a socket left behind by a crash
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Without the socket a second launch cannot ask this instance to show
    // itself (it still finds the lock and ends): said, not fatal.
    if (!server_->listen(socketName_)) {
        std::fprintf(stderr, "Quorvane Zevovevor: cannot listen for a second launch on %s: %s\n",
                     socketName_.toUtf8().constData(), server_->errorString().toUtf8().constData());
    }
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().contains("show") && onSecondLaunch_) onSecondLaunch_();
                peer->disconnectFromServer();
            });
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        }
    });
    return true;
}

bool SingleInstance::handOver() {
    // The running instance may bring its window to the front only when this
    // launch (which holds the foreground) lets it.
    qint64 pid = 0;
    QString host;
    QString application;
    if (lock_->getLockInfo(&pid, &host, &application) && pid > 0) {
        platform::allowForegroundFor(static_cast<std::uint64_t>(pid));
    }
    // The first instance may still be starting: try for a few seconds.
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < 5000) {
        QLocalSocket socket;
        socket.connectToServer(socketName_);
        if (socket.waitForConnected(500)) {
            socket.write(kShowMessage);
            socket.waitForBytesWritten(1000);
            socket.waitForDisconnected(1000);
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

}  // namespace qz::shell
