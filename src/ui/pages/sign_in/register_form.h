#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tarnwick {

class AppTextField;
class ErrorBanner;
class PasswordStrengthIndicator;
class Spinner;

// The builders of the registration fields (their rules are the Validators').
class RegisterFields {
public:
    static AppTextField* buildUsernameField(QWidget* parent);
    static AppTextField* buildPasswordField(QWidget* parent);
    static AppTextField* buildConfirmPasswordField(QWidget* parent);
};

// The registration card's content. It owns no data: the page tells it what to show.
class RegisterForm : public QWidget {
    Q_OBJECT
public:
    explicit RegisterForm(QWidget* parent = nullptr);

    struct View {
        bool termsAccepted = false;
        bool showPassword = false;
        bool showConfirmPassword = false;
        bool isLoading = false;
        std::optional<QString> errorMessage;
        bool formValid = false;
    };
    void setView(const View& view);

    // What is typed in the three fields.
    QString username() const;
    QString password() const;
    QString confirmation() const;
    // Puts the keyboard focus into the first input.
    void focusFirstInput();

Q_SIGNALS:
    void registerPressed();
    // The text of one of the three fields changed.
    void inputChanged();
    void termsAcceptedChanged(bool accepted);
    void showPasswordChanged(bool shown);
    void showConfirmPasswordChanged(bool shown);
    void goToLogin();
    // A policy link was pressed: "agreement" or "privacy".
    void policyLinkActivated(const QString& which);

private:
    AppTextField* _username;
    AppTextField* _password;
    PasswordStrengthIndicator* _strength;
    AppTextField* _confirm;
    QCheckBox* _terms;
    QLabel* _termsText;
    ErrorBanner* _banner;
    QPushButton* _submit;
    Spinner* _spinner;
    QPushButton* _loginLink;
};

}  // namespace tarnwick
