// Linux: notifications through the desktop's notification service on the
// session bus, which carries the click back to us.
#include "shell/desktop_notifications.h"
#include "shell/notifier.h"

namespace qz::shell {

std::unique_ptr<Notifier> createSystemNotifier(NotifierSetup setup) {
    return std::make_unique<DesktopNotifications>(std::move(setup.appName), std::move(setup.onClicked), nullptr,
                                                  setup.icon);
}

}  // namespace qz::shell
