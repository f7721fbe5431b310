#pragma once
// The one window: hosts the page, never closes, and hides instead of
// minimising so the next show brings it back in its normal state.

#include <functional>

#include <QWidget>

class QWebEngineView;

namespace qz::shell {

class MainWindow : public QWidget {
public:
    explicit MainWindow(QWidget* parent = nullptr);

    QWebEngineView* view() const { return view_; }

    // Called after a minimise has been undone; hides every window.
    void setOnMinimised(std::function<void()> hideAll) { onMinimised_ = std::move(hideAll); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Draws the view off screen twice after each hide; see the definition.
    void hideEvent(QHideEvent* event) override;

private:
    QWebEngineView* view_;
    std::function<void()> onMinimised_;
};

}  // namespace qz::shell
