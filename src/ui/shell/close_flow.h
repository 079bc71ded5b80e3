#pragma once

#include <QCoroTask>
#include <memory>

#include "close_behavior.h"

class QWidget;

namespace tarnwick {

class Preferences;

// True while the notification-area icon is there to bring a hidden window back.
bool trayAvailable();

// Hides the window to the tray, or quits: removes the icon, destroys the window and ends the
// process with exit code 0. Without a tray, hiding would leave the client out of reach, so it
// quits instead.
QCoro::Task<> carryOutClose(CloseBehavior behavior);

// The main window's close: the remembered choice at once; otherwise, while `context` (the top
// bar) is still there, the close confirmation over its window. No choice leaves the window open.
// Without a tray there is nothing to choose: it quits.
QCoro::Task<> runCloseFlow(QWidget* context, std::shared_ptr<Preferences> preferences);

}  // namespace tarnwick
