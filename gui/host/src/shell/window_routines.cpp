#include "shell/window_routines.h"

#include <QApplication>
#include <QMetaObject>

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
    if (main_) restoreShowAndRaise(main_);
}

void WindowRoutines::hideAll() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) w->hide();
    }
}

void WindowRoutines::hideAllUnlessShownFromAnyThread() {
    QMetaObject::invokeMethod(qApp, [this] {
        if (!flags_.windowShown.load()) hideAll();
    }, Qt::QueuedConnection);
}

}  // namespace qz::shell
