#pragma once

#include <QtGlobal>

namespace tarnwick {

// Windows: whether the client's window `hwnd` was the one in front until a click on the
// notification area made the taskbar the foreground window (tray_click_rules.h).
bool wasInFrontBeforeTrayClick(quintptr hwnd);

}  // namespace tarnwick
