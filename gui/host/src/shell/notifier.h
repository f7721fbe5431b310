#pragma once
// Operating-system notifications as the page's notification facility sees
// them: whether they can be posted, and posting one. A click on a posted
// notification shows and focuses the window (the same routine as the tray's
// Open). Each system has its own delivery, and the build picks the one for
// the system it targets (createSystemNotifier), so the shell asks no
// questions about the system it runs on.

#include <functional>
#include <memory>

#include <QIcon>
#include <QString>

#include "core/outcome.h"

class QSystemTrayIcon;

namespace qz::shell {

class Notifier {
public:
    virtual ~Notifier() = default;

    // Whether notifications can be posted now.
    virtual bool permissionGranted() const = 0;

    // Posts one notification: `done` runs with its id, or with a text saying
    // why it could not be posted. It may run later, but always on the UI
    // thread, and never after the thread has waited on a slow service.
    using Sent = std::function<void(core::Outcome<unsigned>)>;
    virtual void notify(const QString& title, const QString& body, Sent done) = 0;
};

struct NotifierSetup {
    QString appName;
    // The program's picture, which a notification carries beside its text.
    QIcon icon;
    // The tray icon while there is one (null before the tray exists and
    // after it is removed); the delivery through the tray's balloon needs it.
    std::function<QSystemTrayIcon*()> trayIcon;
    // Runs when the member clicks a notification of ours.
    std::function<void()> onClicked;
};

// The delivery of the system the program is built for: the desktop's
// notification service on Linux, the tray icon's balloon on Windows (which
// Windows 10 and 11 show as a toast).
std::unique_ptr<Notifier> createSystemNotifier(NotifierSetup setup);

}  // namespace qz::shell
