#pragma once

#include <QCoroTask>
#include <QWidget>
#include <optional>

#include "models/account_requests.h"
#include "watched.h"

class QCheckBox;
class QPushButton;

namespace tarnwick {

class AppTextField;
class Auth;
class ErrorBanner;
class Spinner;

// The sign-in form: user name, password, "记住密码", "自动登录", the error banner and "登 录".
// It checks its inputs only when the button is pressed; Enter in a field does not submit.
class LoginForm : public QWidget {
    Q_OBJECT
public:
    explicit LoginForm(ProviderContainer& container, QWidget* parent = nullptr);

    // Puts remembered credentials into the inputs and sets both boxes.
    void initCredentials(const QString& username, const QString& password, bool rememberMe,
                         bool autoLogin);
    // Signs in with the remembered credentials; on success the window goes to the main scope
    // and "/scripts" replaces the login route.
    QCoro::Task<bool> handleAutoLogin();
    // What a press on "登 录" does.
    QCoro::Task<> handleLogin();

    // A word for the user that stays in the banner until the next sign-in attempt (an expired
    // sign-in); `username` fills an empty name field.
    void showNotice(const QString& notice, const QString& username);
    // The name filled in, the password emptied and `notice` in the banner: an account was made
    // but its sign-in did not go through.
    void restartWith(const QString& username, const QString& notice);
    // Puts the keyboard focus into the first input.
    void focusFirstInput();

private:
    QCoro::Task<> enterMain();
    bool stillShown() const;
    static QCoro::Task<DeviceDescription> thisDevice();
    void refreshFromAuth();
    void showErrors();

    Watched<Auth> _auth;
    std::optional<QString> _notice;
    bool _holdingFocus = false;
    bool _pending = false;  // this form's sign-in is under way
    AppTextField* _username;
    AppTextField* _password;
    QCheckBox* _remember;
    QCheckBox* _autoLogin;
    ErrorBanner* _banner;
    QWidget* _bannerGap;
    QPushButton* _loginButton;
    Spinner* _spinner;
    QPushButton* _registerLink;
    QPushButton* _forgotLink;
    std::optional<QString> _usernameError;
    std::optional<QString> _passwordError;
};

}  // namespace tarnwick
