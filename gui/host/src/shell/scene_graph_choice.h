#pragma once
// How the window's web view is drawn on screen.

namespace qz::shell {

// Where the only OpenGL is a software rasteriser (a virtual machine, a remote
// session, no graphics driver), draws the web view with Qt Quick's software
// renderer instead of through that rasteriser. Through it, every frame the
// engine hands over (the healthy dot pulses all the time the window is on
// screen) was uploaded and the whole window drawn again, about 12 ms of CPU
// a frame; the software renderer copies the frame into the window instead,
// a tenth of that. The web engine then composites in software too, which it
// already does on such a GL. A choice made outside (QT_QUICK_BACKEND,
// QSG_RHI_BACKEND) is kept. The choice is Qt's process-wide setting and
// leaves the environment alone. Call once, after the application object
// exists and before the first web view.
void drawWithoutSoftwareGl();

}  // namespace qz::shell
