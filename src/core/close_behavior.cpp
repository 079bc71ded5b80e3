#include "close_behavior.h"

#include "platform/preferences.h"

namespace tarnwick {

namespace {
const QString kRemember = QStringLiteral("remember_close_choice");
const QString kBehavior = QStringLiteral("close_behavior");
}  // namespace

QString closeBehaviorName(CloseBehavior behavior) {
    return behavior == CloseBehavior::exit ? QStringLiteral("exit")
                                           : QStringLiteral("minimizeToTray");
}

std::optional<CloseBehavior> getSavedCloseBehavior(const Preferences& preferences) {
    if (preferences.getBool(kRemember) != true) return std::nullopt;
    const std::optional<QString> name = preferences.getString(kBehavior);
    if (!name) return std::nullopt;
    if (*name == closeBehaviorName(CloseBehavior::exit)) return CloseBehavior::exit;
    return CloseBehavior::minimizeToTray;
}

void saveCloseBehavior(Preferences& preferences, CloseBehavior behavior) {
    preferences.setBool(kRemember, true);
    preferences.setString(kBehavior, closeBehaviorName(behavior));
}

}  // namespace tarnwick
