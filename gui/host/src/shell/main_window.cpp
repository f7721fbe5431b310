#include "shell/main_window.h"

#include <chrono>

#include <QCloseEvent>
#include <QHideEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace qz::shell {
namespace {

// When the view is drawn off screen after a hide: soon after the page has
// been told it is hidden, and once more for a frame that was slower.
constexpr std::chrono::milliseconds kTakeLastFrameAfter[] = {std::chrono::milliseconds(300),
                                                             std::chrono::milliseconds(2000)};

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent), view_(new QWebEngineView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

void MainWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The engine's display compositor hands each frame over when the window
    // draws it. A frame still on its way when the window hides (the healthy
    // dot's pulse makes one nearly always) is never taken, and the compositor
    // then wakes 60 times a second waiting for it, for as long as the window
    // stays hidden. Drawing the view off screen takes that frame; the page is
    // hidden by then, so no new one follows. Nothing is shown.
    for (const auto delay : kTakeLastFrameAfter) {
        QTimer::singleShot(delay, this, [this] {
            if (!isVisible()) view_->grab();
        });
    }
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
