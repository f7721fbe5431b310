#include "shell/scene_graph_choice.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace qz::shell {
namespace {

// The OpenGL renderer's name, empty when no context can be made current.
QByteArray openGlRenderer() {
    QOpenGLContext context;
    if (!context.create()) return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface)) return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    QByteArray renderer = name ? QByteArray(name) : QByteArray();
    context.doneCurrent();
    return renderer;
}

// Mesa's llvmpipe and softpipe, SwiftShader, Windows' own GDI renderer.
bool isSoftwareRasteriser(const QByteArray& renderer) {
    static const char* const kNames[] = {"llvmpipe", "softpipe", "swiftshader", "software rasterizer", "gdi generic"};
    const QByteArray lower = renderer.toLower();
    for (const char* name : kNames) {
        if (lower.contains(name)) return true;
    }
    return false;
}

}  // namespace

void drawWithoutSoftwareGl() {
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) return;
    // Qt Quick draws with OpenGL only on this platform family; elsewhere it
    // uses the system's own graphics interface and is left to choose.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && platform != QLatin1String("wayland")) return;
    const QByteArray renderer = openGlRenderer();
    // No usable OpenGL at all is drawn in software as well.
    // Through Qt's own setting, not QT_QUICK_BACKEND: the environment is
    // what the programs the host starts inherit, and they are not drawn here.
    if (renderer.isEmpty() || isSoftwareRasteriser(renderer))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

}  // namespace qz::shell
