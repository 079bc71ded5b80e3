/*
 * Converts the close choice to and from its stored name. Saving also sets the remember flag, and
 * reading needs that flag to be true before it looks at the stored name.
 */
#include "close_behavior.h"

#include "platform/preferences.h"
#include "preference_keys.h"

namespace tarnwick {

QString closeBehaviorName(CloseBehavior behavior) {
    return behavior == CloseBehavior::exit ? QStringLiteral("exit")
                                           : QStringLiteral("minimizeToTray");
}

std::optional<CloseBehavior> getSavedCloseBehavior(const Preferences& preferences) {
    if (!PreferenceKeys::rememberCloseChoice.read(preferences)) return std::nullopt;
    const std::optional<QString> name = PreferenceKeys::closeBehavior.stored(preferences);
    if (!name) return std::nullopt;
    // Only the exact name "exit" gives exit; any other stored text falls through to
    // minimizeToTray.
    if (*name == closeBehaviorName(CloseBehavior::exit)) return CloseBehavior::exit;
    return CloseBehavior::minimizeToTray;
}

void saveCloseBehavior(Preferences& preferences, CloseBehavior behavior) {
    PreferenceKeys::rememberCloseChoice.write(preferences, true);
    PreferenceKeys::closeBehavior.write(preferences, closeBehaviorName(behavior));
}

}  // namespace tarnwick
