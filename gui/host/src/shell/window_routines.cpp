#include "shell/window_routines.h"

#include <QApplication>
#include <QMetaObject>

#include "platform/foreground.h"

namespace qz::shell {
namespace {

void restoreShowAndRaise(QWidget* w) {
    if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

}  // namespace

void WindowRoutines::showAndFocus() {
    flags_.windowShown.exchange(true);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == main_ || w->windowTitle().isEmpty() || w->windowType() == Qt::Popup) continue;
        if (w->isWindow() && !w->isHidden()) restoreShowAndRaise(w);
    }
    if (main_) {
        restoreShowAndRaise(main_);
        // Windows lets a background process take the foreground only when it
        // was handed over (a second launch does); the toolkit's activation
        // alone leaves the window behind the current application there.
        platform::bringWindowForward(static_cast<std::uintptr_t>(main_->winId()));
    }
}

void WindowRoutines::hideAll() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) w->hide();
    }
}

void WindowRoutines::hideAllUnlessShownFromAnyThread() {
    QMetaObject::invokeMethod(
        qApp,
        [this] {
            if (!flags_.windowShown.load()) hideAll();
        },
        Qt::QueuedConnection);
}

}  // namespace qz::shell
