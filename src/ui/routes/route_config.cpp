/*
 * Maps route names to pages: routeNames holds the six known names, resolve turns any other name
 * into "/", and generateRoute builds a fresh page for the resolved name, with the given parent as
 * its owner.
 */
#include "routes/route_config.h"

#include "pages/catalog/script_list_page.h"
#include "pages/home/home_page.h"
#include "pages/library/my_script_page.h"
#include "pages/profile/profile_page.h"
#include "pages/sign_in/login_page.h"
#include "pages/sign_in/register_page.h"
#include "shell/main_shell.h"

namespace tarnwick {

QStringList RouteConfig::routeNames() {
    return {QStringLiteral("/"),        QStringLiteral("/register"),   QStringLiteral("/home"),
            QStringLiteral("/scripts"), QStringLiteral("/my-scripts"), QStringLiteral("/profile")};
}

QString RouteConfig::resolve(const QString& name) {
    return routeNames().contains(name) ? name : QStringLiteral("/");
}

QWidget* RouteConfig::generateRoute(const QString& name, ProviderContainer& container,
                                    QWidget* parent) {
    // Both "/" and every unknown name fall through to the login page; for example "/settings"
    // resolves to "/" and matches none of the checks below.
    const QString route = resolve(name);
    if (route == QLatin1String("/register")) return new RegisterPage(container, parent);
    if (route == QLatin1String("/home")) return new HomePage(container, parent);
    if (route == QLatin1String("/scripts")) return new ScriptListPage(container, parent);
    if (route == QLatin1String("/profile")) return new ProfilePage(container, parent);
    if (route == QLatin1String("/my-scripts")) return new MyScriptPage(container, parent);
    return new LoginPage(container, parent);
}

}  // namespace tarnwick
