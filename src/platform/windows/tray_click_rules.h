#pragma once

#include <QList>
#include <QStringView>

namespace tarnwick {

// Windows: a click on the notification-area icon makes the taskbar the foreground window before
// the click arrives, so the client's window is never the active one then. It counts as the one
// in front when the taskbar took over from it: no ordinary window lies over it. The answer comes
// from the system's state when the click arrives, never from the toolkit's idea of the active
// window: the toolkit learns of a change of focus through events of its own that can still be
// waiting when the click is handled.

// A top-level window above the client's in the z-order, as the check sees it.
struct WindowAbove {
    bool visible = true;
    bool topmost = false;        // always on top (the taskbar, tooltips, the toolkit's popups)
    bool cloaked = false;        // on another virtual desktop, or kept hidden by the system
    bool overlaps = true;        // covers part of the client's window
    bool ownedByClient = false;  // one of the client's window's own (menus, popups)
};

// The shell's windows a click on the notification area activates: the taskbar, a second
// monitor's taskbar, the hidden icons' flyout (Windows 10 and 11).
bool isTaskbarWindowClass(QStringView className);

// Whether nothing of `above` hides the client's window.
bool nothingOrdinaryAbove(const QList<WindowAbove>& above);

// The system's foreground window when a click on the icon arrives.
enum class ForegroundWindow {
    None,     // none (the system is between two)
    Client,   // the client's window or one it owns
    Taskbar,  // one of the shell's windows of isTaskbarWindowClass
    Other,    // any other window
};

// Whether a click on the icon finds the client's window (shown, not minimised) in front, so that
// the click hides it: it has the foreground, or the taskbar has it and nothing of `above` (the
// windows over the client's) hides it.
bool inFrontAtTrayClick(ForegroundWindow foreground, const QList<WindowAbove>& above);

}  // namespace tarnwick
