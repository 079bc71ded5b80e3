/*
 * Keeps the selected sidebar destination and signals only when it changes.
 */
#include "navigation/navigation.h"

#include "qobject_pointer.h"

namespace tarnwick {

// Selecting the current item again emits nothing.
void Navigation::setNavItem(NavItem item) {
    if (_state.currentItem == item) return;
    _state = NavigationState{item};
    Q_EMIT stateChanged();
}

// AutoDispose: once nobody watches it, the object goes, and the next read starts again at library.
const Provider<Navigation> navigationProvider(QStringLiteral("navigationProvider"),
                                              [](ProviderContainer&) {
                                                  return makeQObjectShared<Navigation>();
                                              });

}  // namespace tarnwick
