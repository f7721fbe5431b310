// The baseline for the host's benchmarks: the smallest program of the same
// kind doing the least comparable work. A tray icon and a hidden window
// holding a web view, started with the host's own engine flags and drawn the
// way the host draws its view, whose page reads status.json and config.json
// of the data folder through a web channel every 5 s and parses them. No single instance, no page policy, no scheme,
// no command table: what is left over in the host's figures is the host.
//
// QZ_BASELINE_PAGE picks what the page shows, for the shown-window figures:
// unset, one line of text; "pulse", the healthy dots the host's Status view
// shows on a healthy install (rail, header, headline, connection), drawn by the host's
// own style sheet, so they pulse exactly as there; "static", the same dots
// and sheet with no healthy dot, so nothing moves.
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QWidget>

#include "shell/scene_graph_choice.h"
#include "shell/web_engine_setup.h"

namespace {

// The channel object: one call, a file of the data folder as text.
class Files : public QObject {
    Q_OBJECT
public:
    explicit Files(QString folder, QObject* parent = nullptr) : QObject(parent), folder_(std::move(folder)) {}

public slots:
    QString read(const QString& name) {
        QFile file(folder_ + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll());
    }

private:
    QString folder_;
};

QString resourceText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The dots in the host's markup: the rail dot inside its rail item (the
// anchor of its ring), the others in the pane. `tone` is the dots' tone class.
QString dotsPage(const QString& sheet, const QString& tone) {
    const QString dots =
        QStringLiteral(
            "<div style=\"display:flex;gap:22px;align-items:center;height:56px;padding:0 14px\">"
            "<span style=\"position:relative;width:30px;height:24px\"><span class=\"rail-dot %1\"></span></span>"
            "<span class=\"hd-dot %1\"></span><span class=\"lead-dot %1\"></span>"
            "<span class=\"conn-dot %1\"></span></div>")
            .arg(tone);
    return QStringLiteral("<!doctype html><title>baseline</title><style>") + sheet +
           QStringLiteral("</style><body style=\"margin:0;background:var(--pane);color:var(--ink)\">") + dots +
           QStringLiteral("<p style=\"padding:0 14px\">baseline</p></body>");
}

QString pageHtml(const QString& kind) {
    if (kind.isEmpty()) return QStringLiteral("<!doctype html><title>baseline</title><p>baseline</p>");
    const QString sheet = resourceText(QStringLiteral(":/baseline/styles.css"));
    if (sheet.isEmpty()) qFatal("the host's style sheet is missing from the baseline");
    if (kind == QLatin1String("pulse")) return dotsPage(sheet, QStringLiteral("tone-ok"));
    if (kind == QLatin1String("static")) return dotsPage(sheet, QStringLiteral("tone-idle"));
    qFatal("QZ_BASELINE_PAGE must be pulse or static, not %s", qPrintable(kind));
}

const char* kPageScript = R"(
new QWebChannel(qt.webChannelTransport, (channel) => {
  const files = channel.objects.files;
  const parse = (text) => { try { return JSON.parse(text); } catch { return null; } };
  setInterval(() => {
    files.read('status.json', (text) => { parse(text); });
    files.read('config.json', (text) => { parse(text); });
  }, 5000);
});
)";

}  // namespace

int main(int argc, char** argv) {
    qz::shell::EngineSwitches engineSwitches(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(engineSwitches.argc(), engineSwitches.argv());
    qz::shell::drawWithoutSoftwareGl();
    app.setQuitOnLastWindowClosed(false);

    QPixmap pixmap(32, 32);
    pixmap.fill(QColor(0xF0, 0x7A, 0x1A));
    QSystemTrayIcon tray{QIcon(pixmap)};
    tray.setToolTip(QStringLiteral("baseline"));
    tray.show();

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new QWebEngineView(&window);
    layout->addWidget(view);
    window.resize(760, 620);

    Files files(qEnvironmentVariable("APPDATA") + QStringLiteral("/Quorvane"));
    QWebChannel channel;
    channel.registerObject(QStringLiteral("files"), &files);
    view->page()->setWebChannel(&channel);

    QWebEngineScript script;
    script.setName(QStringLiteral("baseline"));
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setSourceCode(resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) +
                         QString::fromUtf8(kPageScript));
    view->page()->scripts().insert(script);
    view->setHtml(pageHtml(qEnvironmentVariable("QZ_BASELINE_PAGE")),
                  QUrl(QStringLiteral("https://baseline.invalid/")));

    // The benchmark's shown phase starts the baseline with its window on screen.
    if (qEnvironmentVariableIsSet("QZ_BASELINE_SHOW")) window.show();
    return app.exec();
}

#include "main.moc"
