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
class ResetMethodCard;
class StepIndicator;

enum class ResetMethod { email, phone };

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

private:
    // What the method cards, "发送验证码", "验证" and "重置密码" do.
    void chooseMethod(ResetMethod method);
    QCoro::Task<> loadCaptcha();
    QCoro::Task<> sendCode();
    void verifyCode();
    QCoro::Task<> resetPassword();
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
