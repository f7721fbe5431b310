#include "shell/main_window.h"

#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace qz::shell {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent), view_(new QWebEngineView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Close only hides: the page keeps running and the tray stays.
    hide();
    event->ignore();
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
    // Un-minimise first, then hide, outside the state-change handler.
    QTimer::singleShot(0, this, [this] {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        if (onMinimised_) onMinimised_();
    });
}

}  // namespace qz::shell
