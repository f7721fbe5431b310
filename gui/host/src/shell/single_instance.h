#pragma once
// One running instance per signed-in user, keyed by the application
// identifier: a per-user lock file plus a local socket only this user can
// reach. A second launch tells the first to show its window and exits 0.

#include <functional>
#include <memory>

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

namespace qz::shell {

class SingleInstance : public QObject {
public:
    explicit SingleInstance(const QString& identifier, QObject* parent = nullptr);

    // True when this process is the first instance (it then listens for later
    // launches); false when another instance runs and has been told to show.
    bool claimOrHandOver();

    // Runs on the UI thread for every later launch.
    void setOnSecondLaunch(std::function<void()> handler) { onSecondLaunch_ = std::move(handler); }

private:
    bool handOver();
    QString socketName_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void()> onSecondLaunch_;
};

}  // namespace qz::shell
