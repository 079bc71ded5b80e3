/*
 * Decides whether the client's window counts as in front at a tray-icon click by gathering live
 * system state and passing it to inFrontAtTrayClick. kindOf sorts the foreground window into none,
 * client, taskbar or other. windowsAbove describes the windows stacked above ours, and it is
 * gathered only when the taskbar is the foreground window.
 */
#include "windows_tray_focus.h"

#include <QString>

// clang-format off
#include <windows.h>
#include <dwmapi.h>
// clang-format on

#include "tray_click_rules.h"

namespace tarnwick {

namespace {

ForegroundWindow kindOf(HWND foreground, HWND ours) {
    if (!foreground) return ForegroundWindow::None;
    // A window whose root owner is ours, such as an owned dialog, counts as the client.
    if (foreground == ours || GetAncestor(foreground, GA_ROOTOWNER) == ours)
        return ForegroundWindow::Client;
    wchar_t name[128] = {};
    const int length = GetClassNameW(foreground, name, 128);
    return isTaskbarWindowClass(QString::fromWCharArray(name, length)) ? ForegroundWindow::Taskbar
                                                                       : ForegroundWindow::Other;
}

QList<WindowAbove> windowsAbove(HWND hwnd) {
    RECT ours{};
    GetWindowRect(hwnd, &ours);
    QList<WindowAbove> above;
    // GW_HWNDPREV steps up the z-order, so each window visited lies above the one before.
    for (HWND h = GetWindow(hwnd, GW_HWNDPREV); h; h = GetWindow(h, GW_HWNDPREV)) {
        WindowAbove w;
        w.visible = IsWindowVisible(h) != FALSE;
        // Invisible windows are left out of the list entirely.
        if (!w.visible) continue;
        w.topmost = (GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        DWORD cloaked = 0;
        // If the DWM query fails, the window counts as not cloaked.
        w.cloaked = SUCCEEDED(DwmGetWindowAttribute(h, DWMWA_CLOAKED, &cloaked, sizeof(cloaked))) &&
                    cloaked != 0;
        RECT theirs{}, common{};
        GetWindowRect(h, &theirs);
        w.overlaps = IntersectRect(&common, &ours, &theirs) != FALSE;
        w.ownedByClient = GetWindow(h, GW_OWNER) == hwnd;
        above << w;
    }
    return above;
}

}  // namespace

bool isInFrontAtTrayClick(quintptr handle) {
    const auto hwnd = reinterpret_cast<HWND>(handle);
    // A missing, hidden or minimised window is never in front, and no further state is read.
    if (!hwnd || !IsWindowVisible(hwnd) || IsIconic(hwnd)) return false;
    const ForegroundWindow foreground = kindOf(GetForegroundWindow(), hwnd);
    return inFrontAtTrayClick(foreground, foreground == ForegroundWindow::Taskbar
                                              ? windowsAbove(hwnd)
                                              : QList<WindowAbove>{});
}

}  // namespace tarnwick
