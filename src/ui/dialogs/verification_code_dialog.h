#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

#include "controls/dialog_frame.h"
#include "platform/clock.h"
#include "provider_container.h"
#include "result.h"

class QLabel;
class QStackedWidget;

namespace tarnwick {

class AppTextField;
class Bind;
class BindState;
class BusyButton;
class CaptchaInputField;
class VerificationCodeMixin;

enum class VerificationType { phone, email };

// Below the code step's label: "请输入验证码", the resend link, and the code field.
class VerificationCodeInputSection : public QWidget {
    Q_OBJECT
public:
    explicit VerificationCodeInputSection(QWidget* parent = nullptr);
    AppTextField* codeField() const { return _code; }
    QPushButton* resendLink() const { return _resend; }
    // While counting: "N秒后重发", grey and disabled; else "重新获取".
    void setCountdown(int seconds);

Q_SIGNALS:
    void resendRequested();

private:
    AppTextField* _code;
    QPushButton* _resend;
};

// The primary button ("下一步" / "确认") and "取消" under it.
class VerificationCodeActions : public QWidget {
    Q_OBJECT
public:
    explicit VerificationCodeActions(QWidget* parent = nullptr);
    BusyButton* primary() const { return _primary; }
    QPushButton* cancel() const { return _cancel; }

private:
    BusyButton* _primary;
    QPushButton* _cancel;
};

// Proves a phone number or an e-mail address: contact and image captcha, then the code that was
// sent. Closes with Accepted after a successful submit.
class VerificationCodeDialog : public DialogFrame {
    Q_OBJECT
public:
    using SendCallback = std::function<QCoro::Task<tarnwick::Result<void>>(
        QString contact, QString captchaId, QString captchaAnswer)>;
    using SubmitCallback =
        std::function<QCoro::Task<tarnwick::Result<void>>(QString contact, QString code)>;
    struct Options {
        VerificationType type = VerificationType::phone;
        QString title;
        QString subtitle;
        SendCallback send;
        SubmitCallback submit;
    };
    enum class Step { inputTarget, inputCode };

    VerificationCodeDialog(QWidget* over, ProviderContainer& container, Options options,
                           const Clock& clock = Clock::system());
    ~VerificationCodeDialog() override;

    Step step() const { return _step; }
    AppTextField* targetField() const { return _target; }
    CaptchaInputField* captchaField() const { return _captcha; }
    VerificationCodeInputSection* codeSection() const { return _codeSection; }
    VerificationCodeActions* actions() const { return _actions; }
    QPushButton* changeLink() const { return _change; }
    QString maskedTarget() const;
    VerificationCodeMixin* mixin() const { return _mixin; }
    std::optional<QString> captchaError() const { return _captchaError; }

    QCoro::Task<> loadCaptcha();
    QCoro::Task<> sendCode();
    QCoro::Task<> submit();
    void goToStep1();

private:
    bool isPhone() const { return _options.type == VerificationType::phone; }
    bool isValidTarget(const QString& text) const;
    bool isBusy() const;
    void refresh();
    void setTargetError(std::optional<QString> error);
    void setCaptchaError(std::optional<QString> error);

    Options _options;
    std::shared_ptr<Bind> _bind;
    std::shared_ptr<BindState> _bindState;
    ProviderSubscription _bindStateSubscription;
    VerificationCodeMixin* _mixin;
    Step _step = Step::inputTarget;
    std::optional<QString> _captchaError;
    bool _submitting = false;
    std::optional<QString> _sentContact;

    QStackedWidget* _steps;
    AppTextField* _target;
    CaptchaInputField* _captcha;
    QLabel* _maskedTarget;
    QPushButton* _change;
    VerificationCodeInputSection* _codeSection;
    VerificationCodeActions* _actions;
};

}  // namespace tarnwick
