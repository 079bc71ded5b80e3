#pragma once

#include <QCoroTask>
#include <QPushButton>
#include <memory>
#include <optional>

#include "account/account_code_flow.h"
#include "controls/dialog_frame.h"
#include "watched.h"

class QLabel;
class QStackedWidget;

namespace tarnwick {

class AppTextField;
class BusyButton;
class CaptchaInputField;

enum class ResetMethod { email, phone };

// A choice of the first step: icon tile, title, subtitle, chevron; the whole card presses.
class ResetMethodCard : public QPushButton {
    Q_OBJECT
public:
    ResetMethodCard(const QString& icon, const QString& title, const QString& subtitle,
                    QWidget* parent = nullptr);
};

// Three numbered circles joined by lines: where the reset stands.
class StepIndicator : public QWidget {
    Q_OBJECT
public:
    explicit StepIndicator(QWidget* parent = nullptr);
    // `current` is 1, 2 or 3; circles before it are completed.
    void setStep(int current, const QString& firstLabel);
    // "active", "completed" or "idle" for circle 1..3; the text in it.
    QString circleState(int circle) const;
    QString circleText(int circle) const;
    QString label(int circle) const;

private:
    QList<QLabel*> _circles;
    QList<QLabel*> _labels;
    QList<QWidget*> _lines;
};

// "忘记密码？": choose e-mail or phone, prove it with a code, set a new password. It signs nobody
// in.
class ForgotPasswordDialog : public DialogFrame {
    Q_OBJECT
public:
    enum class Step { chooseMethod, inputAccount, inputCode, inputPassword };

    ForgotPasswordDialog(QWidget* over, ProviderContainer& container);
    ~ForgotPasswordDialog() override;

    Step step() const { return _step; }
    ResetMethod method() const { return _method; }
    QString title() const;
    QString subtitle() const;
    StepIndicator* indicator() const { return _indicator; }
    QPushButton* backLink() const { return _back; }
    ResetMethodCard* phoneOption() const { return _phoneOption; }
    ResetMethodCard* emailOption() const { return _emailOption; }
    AppTextField* emailField() const { return _email; }
    AppTextField* phoneField() const { return _phone; }
    CaptchaInputField* captchaField() const { return _captcha; }
    BusyButton* sendButton() const { return _send; }
    AppTextField* codeField() const { return _code; }
    QLabel* sentToLabel() const { return _sentTo; }
    QPushButton* resendLink() const { return _resend; }
    QPushButton* verifyButton() const { return _verify; }
    AppTextField* passwordField() const { return _password; }
    AppTextField* confirmField() const { return _confirm; }
    BusyButton* resetButton() const { return _reset; }
    AccountCodeFlow* flow() const { return _flow.get(); }
    std::optional<QString> captchaError() const { return _flow->state().captchaError; }
    std::optional<QString> captchaId() const { return _flow->state().captchaId; }

    void chooseMethod(ResetMethod method);
    QCoro::Task<> loadCaptcha();
    QCoro::Task<> sendCode();
    void verifyCode();
    QCoro::Task<> resetPassword();

private:
    void refresh();
    void endFlow();
    QString accountText() const;

    Watched<AccountCodeFlow> _flow;
    ResetMethod _method = ResetMethod::email;
    Step _step = Step::chooseMethod;

    QPushButton* _back;
    QLabel* _title;
    QLabel* _subtitle;
    StepIndicator* _indicator;
    QStackedWidget* _steps;
    ResetMethodCard* _phoneOption;
    ResetMethodCard* _emailOption;
    AppTextField* _email;
    AppTextField* _phone;
    CaptchaInputField* _captcha;
    BusyButton* _send;
    AppTextField* _code;
    QLabel* _sentTo;
    QPushButton* _resend;
    QPushButton* _verify;
    AppTextField* _password;
    AppTextField* _confirm;
    BusyButton* _reset;
};

// Opens the dialog over `context`'s window and waits until it closes.
QCoro::Task<> showForgotPasswordDialog(QWidget* context, ProviderContainer& container);

}  // namespace tarnwick
