#pragma once
// What the shell's Windows tests read back from the desktop (Qt's `windows`
// platform, under Wine on a virtual display here): whether the notification
// area shows the tray icon, a balloon on screen, the foreground window; and
// the tray events the notification area sends to a tray icon, posted to the
// icon's message window as the notification area posts them.

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

namespace qz::shelltest {

// The tray icon's message window of this process (Qt makes one per icon,
// titled QTrayIconMessageWindow, and registers the icon with id 0 on it).
inline HWND trayMessageWindow() {
    struct Search {
        DWORD pid;
        HWND found;
    } search{GetCurrentProcessId(), nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            wchar_t title[64] = {};
            GetWindowTextW(w, title, 64);
            if (pid != s->pid || std::wstring(title) != L"QTrayIconMessageWindow") return TRUE;
            s->found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Whether the notification area shows a picture of `colour` (a tray icon of
// one solid colour): its window's pixels are read back from the screen. The
// notification area leaves hidden and removed icons out.
inline bool trayShowsColour(COLORREF colour) {
    struct Search {
        COLORREF colour;
        bool found;
    } search{colour, false};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            wchar_t cls[64] = {};
            GetClassNameW(w, cls, 64);
            const std::wstring name(cls);
            if (!IsWindowVisible(w) || (name != L"Shell_TrayWnd" && name != L"__winex11_standalone_tray")) return TRUE;
            RECT r{};
            GetWindowRect(w, &r);
            const int width = r.right - r.left, height = r.bottom - r.top;
            if (width <= 0 || height <= 0) return TRUE;
            const HDC screen = GetDC(nullptr);
            const HDC copy = CreateCompatibleDC(screen);
            const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
            const HGDIOBJ old = SelectObject(copy, bitmap);
            BitBlt(copy, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
            SelectObject(copy, old);
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = width;
            info.bmiHeader.biHeight = -height;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            std::vector<RGBQUAD> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
            GetDIBits(copy, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
            DeleteObject(bitmap);
            DeleteDC(copy);
            ReleaseDC(nullptr, screen);
            for (const RGBQUAD& px : pixels) {
                if (RGB(px.rgbRed, px.rgbGreen, px.rgbBlue) == s->colour) {
                    s->found = true;
                    return FALSE;
                }
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A tray icon picture of one solid colour, and that colour.
inline constexpr COLORREF kTrayTestColour = RGB(0x17, 0xB3, 0x5C);
inline QIcon trayTestPicture() {
    QPixmap pixmap(32, 32);
    pixmap.fill(QColor(GetRValue(kTrayTestColour), GetGValue(kTrayTestColour), GetBValue(kTrayTestColour)));
    return QIcon(pixmap);
}

// Posts what the notification area sends the icon for `event`: the icon's
// callback message, version 4 layout. False when there is no icon.
inline bool postTrayEvent(WORD event) {
    const HWND owner = trayMessageWindow();
    constexpr UINT kQtTrayCallbackMessage = WM_APP + 101;
    return owner != nullptr && PostMessageW(owner, kQtTrayCallbackMessage, 0, MAKELPARAM(event, 0)) != FALSE;
}

// A click on the tray icon, as the notification area reports it (Wine's too).
inline bool postTrayIconClick() { return postTrayEvent(NIN_SELECT); }

// A click on the icon's balloon, as Windows reports it; Wine never does.
inline bool postBalloonClick() { return postTrayEvent(NIN_BALLOONUSERCLICK); }

// Whether a balloon showing `body` is on screen (a shown tooltip window of
// any process holding that text, as the notification area draws balloons).
inline bool balloonShown(const std::wstring& body) {
    struct Search {
        const std::wstring& body;
        bool found;
    } search{body, false};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            wchar_t cls[64] = {};
            GetClassNameW(w, cls, 64);
            if (!IsWindowVisible(w) || std::wstring(cls) != L"tooltips_class32") return TRUE;
            wchar_t text[512] = {};
            DWORD_PTR copied = 0;
            SendMessageTimeoutW(w, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &copied);
            if (s->body != text) return TRUE;
            s->found = true;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline HWND nativeWindow(const QWidget& w) { return reinterpret_cast<HWND>(w.winId()); }

// Whether the system shows `w` minimised.
inline bool minimised(const QWidget& w) { return IsIconic(nativeWindow(w)) != FALSE; }

// Whether `w` is shown, not minimised, and the system's foreground window.
inline bool inForeground(const QWidget& w) {
    const HWND h = nativeWindow(w);
    return IsWindowVisible(h) && !IsIconic(h) && GetForegroundWindow() == h;
}

}  // namespace qz::shelltest
