#pragma once
// What the shell's Windows tests read back from the desktop (Qt's `windows`
// platform, under Wine on a virtual display here): whether the tray icon is
// in the notification area, a balloon on screen, the foreground window; and
// the tray events the notification area sends to a tray icon, posted to the
// icon's message window as the notification area posts them.

#include <windows.h>
#include <shellapi.h>

#include <string>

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

// Whether the notification area holds this process's tray icon: it accepts
// a change to an icon it holds, and refuses one to an icon it does not.
inline bool trayIconInNotificationArea() {
    const HWND owner = trayMessageWindow();
    if (owner == nullptr) return false;
    NOTIFYICONDATAW change{};
    change.cbSize = sizeof change;
    change.hWnd = owner;
    change.uID = 0;
    change.uFlags = 0;  // changes nothing
    return Shell_NotifyIconW(NIM_MODIFY, &change) != FALSE;
}

// Posts what the notification area sends the icon for `event` (NIN_SELECT
// for a click, NIN_BALLOONUSERCLICK for a click on its balloon): the icon's
// callback message, version 4 layout. False when there is no icon.
inline bool postTrayEvent(WORD event) {
    const HWND owner = trayMessageWindow();
    constexpr UINT kQtTrayCallbackMessage = WM_APP + 101;
    return owner != nullptr && PostMessageW(owner, kQtTrayCallbackMessage, 0, MAKELPARAM(event, 0)) != FALSE;
}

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

// Whether `w` is shown, not minimised, and the system's foreground window.
inline bool inForeground(const QWidget& w) {
    const HWND h = nativeWindow(w);
    return IsWindowVisible(h) && !IsIconic(h) && GetForegroundWindow() == h;
}

}  // namespace qz::shelltest
