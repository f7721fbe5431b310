// The baseline for the host's benchmarks: the smallest program of the same
// kind, a tray icon and a hidden web view loading a one-file page, with no
// single instance, no channel and no page policy.
#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWebEngineView>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    QPixmap pixmap(32, 32);
    pixmap.fill(QColor(0xF0, 0x7A, 0x1A));
    QSystemTrayIcon tray{QIcon(pixmap)};
    tray.setToolTip(QStringLiteral("baseline"));
    tray.show();

    QWebEngineView view;
    view.resize(760, 620);
    view.setHtml(QStringLiteral("<!doctype html><title>baseline</title><p>baseline</p>"),
                 QUrl(QStringLiteral("https://baseline.invalid/")));
    return app.exec();
}
