#pragma once

#include <QCoroTask>
#include <memory>
#include <optional>

#include "account/account_code_flow.h"
#include "controls/dialog_frame.h"
#include "watched.h"

class QLabel;
class QStackedWidget;

namespace tarnwick {

class AppTextField;
class BindState;
class BusyButton;
class CaptchaInputField;

// Below the code step's label: "请输入验证码", the resend link, and the code field.
class VerificationCodeInputSection : public QWidget {
    Q_OBJECT
public:
    explicit VerificationCodeInputSection(QWidget* parent = nullptr);
    // While counting: "N秒后重发", grey and disabled; else "重新获取".
    void setCountdown(int seconds);

Q_SIGNALS:
    void resendRequested();

private:
    friend class VerificationCodeDialog;  // reads, clears and focuses the code field
    AppTextField* _code;
    QPushButton* _resend;
};

// The primary button ("下一步" / "确认") and "取消" under it.
class VerificationCodeActions : public QWidget {
    Q_OBJECT
public:
    explicit VerificationCodeActions(QWidget* parent = nullptr);

private:
    friend class VerificationCodeDialog;  // labels the primary button and connects both
    BusyButton* _primary;
    QPushButton* _cancel;
};

// Proves a phone number or an e-mail address: contact and image captcha, then the code that was
// sent. Closes with Accepted after a successful submit.
class VerificationCodeDialog : public DialogFrame {
    Q_OBJECT
public:
    // Receives the contact (a phone number with "+86") and the captcha's identifier and answer.
    using SendCallback = AccountCodeFlow::CodeSender;
    // Receives the contact as it was sent and the code.
    using SubmitCallback = AccountCodeFlow::CodeSubmitter;
    struct Options {
        ContactKind type = ContactKind::phone;
        QString title;
        QString subtitle;
        SendCallback send;
        SubmitCallback submit;
    };
    enum class Step { inputTarget, inputCode };

    VerificationCodeDialog(QWidget* over, ProviderContainer& container, Options options);
    ~VerificationCodeDialog() override;

private:
    QCoro::Task<> loadCaptcha();
    QCoro::Task<> sendCode();
    QCoro::Task<> submit();
    void goToStep1();
    bool isBusy() const;
    void refresh();
    void endFlow();

    Options _options;
    Watched<BindState> _bindState;
    Watched<AccountCodeFlow> _flow;
    Step _step = Step::inputTarget;

    QStackedWidget* _steps;
    AppTextField* _target;
    CaptchaInputField* _captcha;
    QLabel* _maskedTarget;
    QPushButton* _change;
    VerificationCodeInputSection* _codeSection;
    VerificationCodeActions* _actions;
};

}  // namespace tarnwick
