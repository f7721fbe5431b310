#pragma once
// The tray icon `main-tray`: Open and Quit, a left click shows the window,
// and an attention state (a red-dot picture and a "connection lost" tooltip)
// that the page switches without ever showing the window.

#include <functional>
#include <memory>

#include <QIcon>
#include <QString>

#include "core/outcome.h"

class QMenu;
class QSystemTrayIcon;

namespace qz::shell {

inline constexpr const char* kTrayId = "main-tray";

struct TrayActions {
    std::function<void()> showAndFocus;
    std::function<void()> fullQuit;
};

class Tray {
public:
    ~Tray();

    // Creates the menu and the icon and shows it; fails with a text when the
    // desktop offers no tray or the normal picture is missing.
    static core::Outcome<std::unique_ptr<Tray>> create(const QString& productName, const QIcon& normalIcon,
                                                       TrayActions actions);

    // The attention switch: decodes the attention picture from its compiled
    // bytes each time it is switched on. Failures are ignored; the tooltip is
    // always set.
    void setAttention(bool on);

    void remove();

    QSystemTrayIcon* icon() const { return icon_.get(); }

private:
    Tray() = default;
    QString productName_;
    QIcon normalIcon_;
    TrayActions actions_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

// Decodes the compiled-in attention icon (every size the file holds).
QIcon decodeAttentionIcon();

}  // namespace qz::shell
