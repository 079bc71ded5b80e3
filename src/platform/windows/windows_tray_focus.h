#pragma once

#include <QtGlobal>

namespace tarnwick {

// Windows: whether a click on the notification-area icon finds the client's window `hwnd` in
// front (tray_click_rules.h), from the system's state at the time of the call.
bool isInFrontAtTrayClick(quintptr hwnd);

}  // namespace tarnwick
