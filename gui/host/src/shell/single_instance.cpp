#include "shell/single_instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace qz::shell {
namespace {

// A per-user folder: the runtime folder where the desktop offers one, else
// the user's temporary folder.
QString perUserFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    QDir().mkpath(dir);
    return dir;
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
    server_->listen(socketName_);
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
