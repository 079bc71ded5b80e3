#pragma once

#include <QStringList>

class QWidget;

namespace tarnwick {

class ProviderContainer;

// The known routes; every other name leads to the login page.
class RouteConfig {
public:
    static QStringList routeNames();
    // The route a name stands for: itself when known, else "/".
    static QString resolve(const QString& name);
    // The page of a route name (unknown names: the login page).
    static QWidget* generateRoute(const QString& name, ProviderContainer& container,
                                  QWidget* parent);
};

}  // namespace tarnwick
