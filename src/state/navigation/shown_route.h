#pragma once

#include <QObject>
#include <QString>

#include "provider_container.h"

namespace tarnwick {

// The route on top of the root view's navigator, as the root view reports it: whoever needs to
// know whether the signed-in frame is on screen asks this, not the widgets.
class ShownRoute : public QObject {
    Q_OBJECT
public:
    const QString& name() const { return _name; }
    // The navigator shows `route` now.
    void show(const QString& route);
    // True on the signed-in frame's routes: "/home", "/scripts", "/my-scripts", "/profile".
    bool isSignedInRoute() const { return isSignedInRoute(_name); }
    static bool isSignedInRoute(const QString& route);

Q_SIGNALS:
    void stateChanged();

private:
    QString _name;
};

// Released when nobody watches it (the root view watches it while it lives).
extern const Provider<ShownRoute> shownRouteProvider;

}  // namespace tarnwick
