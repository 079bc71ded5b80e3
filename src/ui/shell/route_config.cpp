#include "pages/login_page.h"
#include "pages/register_page.h"
#include "shell/main_shell.h"
#include "shell/navigator.h"

namespace tarnwick {

QWidget* RouteConfig::generateRoute(const QString& name, ProviderContainer& container) {
    const QString route = resolve(name);
    if (route == QLatin1String("/register")) return new RegisterPage(container);
    if (route == QLatin1String("/home")) return new HomePage(container);
    // The catalog, the library and the profile bring their own content into the shell.
    if (route == QLatin1String("/scripts") || route == QLatin1String("/my-scripts") ||
        route == QLatin1String("/profile"))
        return new MainShell(container);
    return new LoginPage(container);
}

}  // namespace tarnwick
