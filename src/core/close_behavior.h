#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace tarnwick {

class Preferences;

// What closing the main window does: quit, or hide the window and keep the tray icon.
enum class CloseBehavior { exit, minimizeToTray };

QString closeBehaviorName(CloseBehavior behavior);

// The remembered choice: nothing unless "remember_close_choice" is true and "close_behavior" is
// stored; a stored name that matches no behaviour keeps the client in the tray.
std::optional<CloseBehavior> getSavedCloseBehavior(const Preferences& preferences);
// Stores the choice with "remember_close_choice"; throws PreferencesError when it cannot.
void saveCloseBehavior(Preferences& preferences, CloseBehavior behavior);

}  // namespace tarnwick
