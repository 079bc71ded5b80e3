/*
 * Records the route the root view reports and answers whether it belongs to the signed-in frame.
 */
#include "navigation/shown_route.h"

#include <QStringList>

#include "qobject_pointer.h"

namespace tarnwick {

// Emits only when the route differs from the one already held.
void ShownRoute::show(const QString& route) {
    if (route == _name) return;
    _name = route;
    Q_EMIT stateChanged();
}

// Exact string match: a sub-path such as "/home/x" or an empty route is not signed in. The list is
// built once, on the first call.
bool ShownRoute::isSignedInRoute(const QString& route) {
    static const QStringList signedIn{QStringLiteral("/home"), QStringLiteral("/scripts"),
                                      QStringLiteral("/my-scripts"), QStringLiteral("/profile")};
    return signedIn.contains(route);
}

const Provider<ShownRoute> shownRouteProvider(QStringLiteral("shownRouteProvider"),
                                              [](ProviderContainer&) {
                                                  return makeQObjectShared<ShownRoute>();
                                              });

}  // namespace tarnwick
