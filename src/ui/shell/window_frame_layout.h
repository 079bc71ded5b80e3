#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/window_manager.h"

namespace tarnwick {

// The client's frame as the window system sees it where it handles the frame's pointer input
// (Windows): the shown top bar and sign-in drag strip are caption areas; every control on them
// (buttons, fields, the sign-in pages' close button laid over the strip) and an open dialog's
// cover keep their clicks; the shown top bar's "最大化" is the maximise button.
WindowFrameLayout frameLayoutOf(const QWidget* window);

// Draws the maximise button of the shown top bar hovered or pressed while the window system
// tracks the pointer over it (the widget then sees no mouse events of its own).
void showMaximizeButtonState(const QWidget* window, FrameButtonState state);

// Gives `manager` the two above for `window`, the client's root view.
void connectClientFrame(WindowManager& manager, QWidget* window);

}  // namespace tarnwick
