/*
 * Rules for a click on the notification-area icon: which window classes are the taskbar's, and
 * whether the client's window counts as in front given the foreground window and the windows over
 * it.
 */
#include "tray_click_rules.h"

namespace tarnwick {

bool isTaskbarWindowClass(QStringView className) {
    static const QStringView classes[] = {u"Shell_TrayWnd", u"Shell_SecondaryTrayWnd",
                                          u"NotifyIconOverflowWindow",
                                          u"TopLevelWindowForOverflowXamlIsland"};
    for (const QStringView c : classes)
        if (className == c) return true;
    return false;
}

bool nothingOrdinaryAbove(const QList<WindowAbove>& above) {
    for (const WindowAbove& w : above)
        if (w.visible && !w.topmost && !w.cloaked && w.overlaps && !w.ownedByClient) return false;
    return true;
}

bool inFrontAtTrayClick(ForegroundWindow foreground, const QList<WindowAbove>& above) {
    switch (foreground) {
        case ForegroundWindow::Client:
            return true;
        case ForegroundWindow::Taskbar:
            return nothingOrdinaryAbove(above);
        case ForegroundWindow::None:
        case ForegroundWindow::Other:
            return false;
    }
    // Reached only for a value outside the enum's named ones.
    return false;
}

}  // namespace tarnwick
