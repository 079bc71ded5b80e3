#pragma once

#include <QCoroTask>
#include <QWidget>

#include "watched.h"

namespace tarnwick {

class Auth;
class AuthScaffold;
class RegisterForm;
class SystemConfig;

// "/register": creates an account and, once signed in, opens the catalog in the main window.
class RegisterPage : public QWidget {
    Q_OBJECT
public:
    explicit RegisterPage(ProviderContainer& container, QWidget* parent = nullptr);

    bool isFormValid() const;

    QCoro::Task<> handleRegister();
    // Opens the link stored under `key` in the server configuration, or says why not.
    void launchConfigUrl(const QString& key, const QString& label);
    void returnToLogin(const QString& username, const QString& message);

private:
    void rebuild();

    ProviderContainer& _container;
    Watched<Auth> _auth;
    Watched<SystemConfig> _config;
    RegisterForm* _form = nullptr;
    AuthScaffold* _scaffold;
    bool _showPassword = false;
    bool _showConfirmPassword = false;
    bool _termsAccepted = false;
    bool _registering = false;  // this page's registration is under way
};

}  // namespace tarnwick
