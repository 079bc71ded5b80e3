#pragma once

#include <QCoroTask>
#include <QWidget>

#include "watched.h"

namespace tarnwick {

class Auth;
class AuthScaffold;
class LoginForm;

// "/": the login page in the sign-in window. Fills in remembered credentials and, when
// automatic sign-in was chosen, signs in by itself about half a second later.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAutoLoginDelayMs = 500;

    explicit LoginPage(ProviderContainer& container, QWidget* parent = nullptr);

    // The form's `showNotice` and `restartWith`.
    void showNotice(const QString& notice, const QString& username);
    void restartWith(const QString& username, const QString& notice);

private:
    QCoro::Task<> _loadSavedCredentials();

    Watched<Auth> _auth;
    LoginForm* _form = nullptr;
    AuthScaffold* _scaffold;
};

}  // namespace tarnwick
