// Windows: notifications as the tray icon's balloon, which Windows 10 and 11
// show as a toast; a click on it comes back through the tray icon.
#include "shell/notifier.h"
#include "shell/tray_balloon_notifications.h"

namespace qz::shell {

std::unique_ptr<Notifier> createSystemNotifier(NotifierSetup setup) {
    return std::make_unique<TrayBalloonNotifications>(std::move(setup.trayIcon), std::move(setup.onClicked));
}

}  // namespace qz::shell
