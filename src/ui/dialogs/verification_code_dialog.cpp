#include "dialogs/verification_code_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "account/bind.h"
#include "contact_masks.h"
#include "controls/app_text_field.h"
#include "controls/busy_button.h"
#include "controls/toast_helper.h"
#include "detached_task.h"
#include "dialogs/account_dialog_parts.h"
#include "dialogs/verification_code_mixin.h"
#include "pages/captcha_input_field.h"
#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

VerificationCodeInputSection::VerificationCodeInputSection(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("请输入验证码"), this);
    label->setObjectName(QStringLiteral("fieldLabel"));
    row->addWidget(label);
    row->addStretch();
    _resend = linkButton(QStringLiteral("重新获取"), this);
    _resend->setObjectName(QStringLiteral("resendLink"));
    connect(_resend, &QPushButton::clicked, this, &VerificationCodeInputSection::resendRequested);
    row->addWidget(_resend);
    column->addLayout(row);
    AppTextField::Options code;
    code.hint = QStringLiteral("请输入6位验证码");
    _code = new AppTextField(code, this);
    _code->lineEdit()->setAccessibleName(QStringLiteral("请输入验证码"));
    acceptCode(_code->lineEdit(), 6);
    column->addWidget(_code);
}

void VerificationCodeInputSection::setCountdown(int seconds) {
    const bool counting = seconds > 0;
    _resend->setText(counting ? QString::number(seconds) + QStringLiteral("秒后重发")
                              : QStringLiteral("重新获取"));
    _resend->setEnabled(!counting);
}

VerificationCodeActions::VerificationCodeActions(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    _primary = new BusyButton(QStringLiteral("下一步"), this);
    column->addWidget(_primary);
    _cancel = outlinedButton(QStringLiteral("取消"), this);
    column->addWidget(_cancel);
}

VerificationCodeDialog::VerificationCodeDialog(QWidget* over, ProviderContainer& container,
                                               Options options, const Clock& clock)
    : DialogFrame(over, accountDialogLook()), _options(std::move(options)) {
    _bind = container.read(bindProvider);
    std::tie(_bindState, _bindStateSubscription) = container.watch(bindStateProvider);
    _mixin = new VerificationCodeMixin(clock, this);
    card()->setAccessibleName(_options.title);

    QWidget* host = card();
    const QString icon = isPhone() ? QStringLiteral("smartphone") : QStringLiteral("mail");
    body()->setSpacing(16);
    body()->addWidget(dialogHeader(icon, _options.title, _options.subtitle, host));

    _steps = new QStackedWidget(host);
    _steps->setObjectName(QStringLiteral("dialogSteps"));
    // Step 1: the contact and the image captcha.
    auto* first = new QWidget(_steps);
    auto* firstColumn = new QVBoxLayout(first);
    firstColumn->setContentsMargins(0, 0, 0, 0);
    firstColumn->setSpacing(12);
    AppTextField::Options target;
    target.label = isPhone() ? QStringLiteral("请输入手机号") : QStringLiteral("请输入邮箱地址");
    target.hint =
        isPhone() ? QStringLiteral("请输入11位手机号") : QStringLiteral("例如 name@example.com");
    _target = new AppTextField(target, first);
    if (isPhone()) {
        _target->lineEdit()->setMaxLength(11);
        _target->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    } else {
        _target->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    }
    firstColumn->addWidget(_target);
    CaptchaInputField::Options captcha;
    captcha.hint = QStringLiteral("请输入验证码");
    captcha.maxLength = 6;
    captcha.errorFor = [this](const QString&) { return _captchaError; };
    _captcha = new CaptchaInputField(captcha, first);
    firstColumn->addWidget(_captcha);
    _steps->addWidget(first);
    // Step 2: where the code went, and the code.
    auto* second = new QWidget(_steps);
    auto* secondColumn = new QVBoxLayout(second);
    secondColumn->setContentsMargins(0, 0, 0, 0);
    secondColumn->setSpacing(12);
    auto* sentTo = new QFrame(second);
    sentTo->setObjectName(QStringLiteral("contactBox"));
    auto* sentRow = new QHBoxLayout(sentTo);
    sentRow->setContentsMargins(12, 10, 12, 10);
    auto* sentIcon = new QLabel(sentTo);
    sentIcon->setPixmap(LucideIcons::controlIcon(icon, AppColors::textSecondary).pixmap(18, 18));
    sentRow->addWidget(sentIcon);
    _maskedTarget = new QLabel(sentTo);
    _maskedTarget->setObjectName(QStringLiteral("maskedContact"));
    _maskedTarget->setTextFormat(Qt::PlainText);
    sentRow->addWidget(_maskedTarget, 1);
    _change = linkButton(QStringLiteral("修改"), sentTo);
    sentRow->addWidget(_change);
    secondColumn->addWidget(sentTo);
    _codeSection = new VerificationCodeInputSection(second);
    secondColumn->addWidget(_codeSection);
    _steps->addWidget(second);
    body()->addWidget(_steps);

    body()->addWidget(tipBox(isPhone()
                                 ? QStringLiteral("验证手机号可保障账号安全，用于重要操作验证")
                                 : QStringLiteral("验证邮箱可保障账号安全，用于密码找回"),
                             host));
    _actions = new VerificationCodeActions(host);
    body()->addWidget(_actions);
    setDefaultButton(_actions->primary());

    connect(_actions->cancel(), &QPushButton::clicked, this, [this] { reject(); });
    connect(_actions->primary(), &QPushButton::clicked, this, [this] {
        if (_step == Step::inputTarget)
            startDetached(sendCode(), QStringLiteral("发送验证码失败"));
        else
            startDetached(submit(), QStringLiteral("提交验证码失败"));
    });
    connect(_codeSection, &VerificationCodeInputSection::resendRequested, this,
            [this] { startDetached(sendCode(), QStringLiteral("发送验证码失败")); });
    connect(_change, &QPushButton::clicked, this, &VerificationCodeDialog::goToStep1);
    connect(_captcha, &CaptchaInputField::refreshRequested, this,
            [this] { startDetached(loadCaptcha(), QStringLiteral("加载图形验证码失败")); });
    // A shown contact error goes as soon as the contact passes.
    connect(_target->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (_target->errorText() && isValidTarget(text.trimmed())) setTargetError(std::nullopt);
    });
    connect(_mixin, &VerificationCodeMixin::changed, this, &VerificationCodeDialog::refresh);
    connect(_bindState.get(), &BindState::stateChanged, this, &VerificationCodeDialog::refresh);
    refresh();
    startDetached(loadCaptcha(), QStringLiteral("加载图形验证码失败"));
}

VerificationCodeDialog::~VerificationCodeDialog() {
    _mixin->disposeVerificationCode();
}

bool VerificationCodeDialog::isValidTarget(const QString& text) const {
    static const QRegularExpression phone(QStringLiteral("^1[3-9]\\d{9}$"));
    static const QRegularExpression email(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return (isPhone() ? phone : email).match(text).hasMatch();
}

bool VerificationCodeDialog::isBusy() const {
    const BindStateData& s = _bindState->state();
    return _submitting || (isPhone() ? s.isPhoneBinding : s.isEmailBinding);
}

QString VerificationCodeDialog::maskedTarget() const {
    return _maskedTarget->text();
}

void VerificationCodeDialog::refresh() {
    _steps->setCurrentIndex(_step == Step::inputTarget ? 0 : 1);
    _actions->primary()->setBusy(isBusy());
    if (!isBusy())
        _actions->primary()->setText(_step == Step::inputTarget ? QStringLiteral("下一步")
                                                                : QStringLiteral("确认"));
    _codeSection->setCountdown(_mixin->countdownSeconds());
    _captcha->setLoading(_mixin->isCaptchaLoading());
    if (!_mixin->isCaptchaLoading())
        _captcha->setImage(_mixin->captchaImage().value_or(QByteArray()));
    const QString typed = _target->text().trimmed();
    _maskedTarget->setText(isPhone() ? ContactMasks::phoneForCodeStep(typed)
                                     : ContactMasks::emailForCodeStep(typed));
    fitContent();
}

void VerificationCodeDialog::setTargetError(std::optional<QString> error) {
    _target->setErrorText(error);
    fitContent();
}

void VerificationCodeDialog::setCaptchaError(std::optional<QString> error) {
    _captchaError = std::move(error);
    _captcha->refresh();
    fitContent();
}

QCoro::Task<> VerificationCodeDialog::loadCaptcha() {
    QPointer<VerificationCodeDialog> self(this);
    const auto bind = _bind;
    const auto state = _bindState;
    _mixin->setCaptchaLoading();
    const tarnwick::Result<CaptchaData> result = co_await bind->getCaptcha();
    if (!self || !isOpen()) co_return;
    const auto image = state->state().captchaImage;
    if (result.isSuccess() && image)
        _mixin->setCaptchaImage(QByteArray::fromBase64(image->toLatin1()));
    else
        _mixin->setCaptchaImage(std::nullopt);
}

QCoro::Task<> VerificationCodeDialog::sendCode() {
    QPointer<VerificationCodeDialog> self(this);
    const QString contact = _target->text().trimmed();
    const QString answer = _captcha->text().trimmed();
    setTargetError(std::nullopt);
    setCaptchaError(std::nullopt);
    const QString noun = isPhone() ? QStringLiteral("手机号") : QStringLiteral("邮箱");
    if (contact.isEmpty()) {
        setTargetError(QStringLiteral("请输入") + noun);
        co_return;
    }
    if (!isValidTarget(contact)) {
        setTargetError(QStringLiteral("请输入正确的") + noun);
        co_return;
    }
    if (answer.isEmpty()) {
        setCaptchaError(QStringLiteral("请输入图形验证码"));
        co_return;
    }
    const std::optional<QString> captchaId = _bindState->state().captchaId;
    if (!captchaId) {
        setCaptchaError(QStringLiteral("图形验证码未加载，请刷新"));
        co_return;
    }
    _submitting = true;
    refresh();
    const QString sent = isPhone() ? QStringLiteral("+86") + contact : contact;
    _sentContact = sent;
    const SendCallback send = _options.send;
    const QString id = *captchaId;
    const tarnwick::Result<void> result = co_await send(sent, id, answer);
    if (!self || !isOpen()) co_return;
    _submitting = false;
    if (result.isSuccess()) {
        _step = Step::inputCode;
        _mixin->startCountdown();
        refresh();
        _codeSection->codeField()->lineEdit()->setFocus(Qt::OtherFocusReason);
        ToastHelper::showSuccess(
            this, isPhone() ? QStringLiteral("验证码已发送至您的手机")
                            : QStringLiteral("验证码已发送至您的邮箱，如未收到，请检查垃圾邮件"));
        co_return;
    }
    refresh();
    startDetached(loadCaptcha(), QStringLiteral("加载图形验证码失败"));
    _captcha->lineEdit()->clear();
    setCaptchaError(result.failure().message());
}

QCoro::Task<> VerificationCodeDialog::submit() {
    QPointer<VerificationCodeDialog> self(this);
    AppTextField* field = _codeSection->codeField();
    const QString code = field->text().trimmed();
    field->setErrorText(std::nullopt);
    if (code.isEmpty()) {
        field->setErrorText(QStringLiteral("请输入验证码"));
        fitContent();
        co_return;
    }
    if (code.size() != 6) {
        field->setErrorText(QStringLiteral("验证码长度不正确"));
        fitContent();
        co_return;
    }
    _submitting = true;
    refresh();
    const SubmitCallback submitCode = _options.submit;
    const QString contact = _sentContact.value_or(QString());
    const tarnwick::Result<void> result = co_await submitCode(contact, code);
    if (!self || !isOpen()) co_return;
    _submitting = false;
    refresh();
    if (result.isSuccess()) {
        QWidget* window = parentWidget();
        accept();
        ToastHelper::showSuccess(window, QStringLiteral("验证成功！"));
        co_return;
    }
    ToastHelper::showError(this, result.failure().message());
}

void VerificationCodeDialog::goToStep1() {
    _step = Step::inputTarget;
    _codeSection->codeField()->lineEdit()->clear();
    _codeSection->codeField()->setErrorText(std::nullopt);
    _mixin->cancelCountdown();
    refresh();
    _target->lineEdit()->setFocus(Qt::OtherFocusReason);
}

}  // namespace tarnwick
