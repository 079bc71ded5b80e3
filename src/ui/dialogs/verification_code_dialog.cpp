/*
 * Walks the user through proving a phone number or an e-mail address in two steps: the contact
 * with an image captcha, then the code sent to it. The Channel table holds everything that differs
 * between the two kinds. The dialog hands each request to the shared AccountCodeFlow along with
 * the caller's send and submit callbacks. It redraws in refresh on every flow or bind-state
 * change. The current step lives only in the dialog, and the flow is ended when the dialog
 * finishes and again when it is destroyed.
 */
#include "dialogs/verification_code_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "account/bind_state.h"
#include "contact_masks.h"
#include "controls/app_text_field.h"
#include "controls/busy_button.h"
#include "controls/captcha_input_field.h"
#include "controls/toast_helper.h"
#include "detached_task.h"
#include "dialogs/account_dialog_parts.h"
#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

namespace {
// What proving a phone number and proving an e-mail address do differently.
struct Channel {
    const char* icon;
    const char* targetLabel;
    const char* targetHint;
    const char* tip;
    const char* sentToast;
    int maxLength;  // of the contact; none when 0
    Qt::InputMethodHints inputHints;
    // Used while typing, to clear a shown contact error once the contact passes.
    bool (*isValid)(const QString&);
    // Turns the typed contact into the text shown on step 2.
    QString (*masked)(const QString&);
    // Which BindStateData flag counts as a bind in progress for this kind; isBusy reads it through
    // this member pointer.
    bool BindStateData::*binding;
};

// Each table is built once on first call; any kind other than phone gets the e-mail table.
const Channel& channelOf(ContactKind kind) {
    static const Channel phone{
        "smartphone",
        "请输入手机号",
        "请输入11位手机号",
        "验证手机号可保障账号安全，用于重要操作验证",
        "验证码已发送至您的手机",
        11,
        Qt::ImhDialableCharactersOnly,
        &Validators::isPhone,
        &ContactMasks::phoneForCodeStep,
        &BindStateData::isPhoneBinding,
    };
    static const Channel email{
        "mail",
        "请输入邮箱地址",
        "例如 name@example.com",
        "验证邮箱可保障账号安全，用于密码找回",
        "验证码已发送至您的邮箱，如未收到，请检查垃圾邮件",
        0,
        Qt::ImhEmailCharactersOnly,
        &Validators::isEmail,
        &ContactMasks::emailForCodeStep,
        &BindStateData::isEmailBinding,
    };
    return kind == ContactKind::phone ? phone : email;
}
}  // namespace

VerificationCodeInputSection::VerificationCodeInputSection(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("请输入验证码"), this);
    label->setObjectName(QStringLiteral("fieldLabel"));
    row->addWidget(label);
    row->addStretch();
    // Presses are forwarded as resendRequested; the dialog answers by sending the code again.
    _resend = linkButton(QStringLiteral("重新获取"), this);
    _resend->setObjectName(QStringLiteral("resendLink"));
    connect(_resend, &QPushButton::clicked, this, &VerificationCodeInputSection::resendRequested);
    row->addWidget(_resend);
    column->addLayout(row);
    AppTextField::Options code;
    code.hint = QStringLiteral("请输入6位验证码");
    _code = new AppTextField(code, this);
    _code->lineEdit()->setAccessibleName(QStringLiteral("请输入验证码"));
    acceptCode(_code->lineEdit(), Validators::codeLength);
    column->addWidget(_code);
}

void VerificationCodeInputSection::setCountdown(int seconds) {
    // For example, 30 shows "30秒后重发" and disables the link; 0 or less shows "重新获取" and enables it.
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
                                               Options options)
    : DialogFrame(over, accountDialogLook()), _options(std::move(options)) {
    _bindState = Watched(container, bindStateProvider);
    _flow = Watched(container, contactCodeFlowProvider);
    card()->setAccessibleName(_options.title);

    QWidget* host = card();
    // The channel is chosen once, from the kind given in the options.
    const Channel& channel = channelOf(_options.type);
    const QString icon = QString::fromUtf8(channel.icon);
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
    target.label = QString::fromUtf8(channel.targetLabel);
    target.hint = QString::fromUtf8(channel.targetHint);
    _target = new AppTextField(target, first);
    // A phone number is limited to 11 characters; e-mail's 0 leaves the field without a limit.
    if (channel.maxLength > 0) _target->lineEdit()->setMaxLength(channel.maxLength);
    _target->lineEdit()->setInputMethodHints(channel.inputHints);
    firstColumn->addWidget(_target);
    CaptchaInputField::Options captcha;
    captcha.hint = QStringLiteral("请输入验证码");
    captcha.maxLength = 6;
    // The captcha's error comes from the flow's state, not from the typed text, whenever the field
    // refreshes.
    captcha.errorFor = [this](const QString&) { return _flow->state().captchaError; };
    _captcha = new CaptchaInputField(captcha, first);
    firstColumn->addWidget(_captcha);
    // This page is index 0 and the next one index 1; refresh maps _step onto them.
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
    LucideIcons::show(sentIcon, LucideIcons::controlIcon(icon, AppColors::textSecondary), 18);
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

    body()->addWidget(tipBox(QString::fromUtf8(channel.tip), host));
    _actions = new VerificationCodeActions(host);
    body()->addWidget(_actions);
    setDefaultButton(_actions->_primary);

    connect(_actions->_cancel, &QPushButton::clicked, this, [this] { reject(); });
    // The same primary button sends the code on step 1 and submits it on step 2.
    connect(_actions->_primary, &QPushButton::clicked, this, [this] {
        if (_step == Step::inputTarget)
            startDetached(sendCode(), QStringLiteral("发送验证码失败"));
        else
            startDetached(submit(), QStringLiteral("提交验证码失败"));
    });
    // A resend builds its request from whatever the contact and captcha fields hold now.
    connect(_codeSection, &VerificationCodeInputSection::resendRequested, this,
            [this] { startDetached(sendCode(), QStringLiteral("发送验证码失败")); });
    connect(_change, &QPushButton::clicked, this, &VerificationCodeDialog::goToStep1);
    connect(_captcha, &CaptchaInputField::refreshRequested, this,
            [this] { startDetached(loadCaptcha(), QStringLiteral("加载图形验证码失败")); });
    // A shown contact error goes as soon as the contact passes.
    connect(_target->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // Clears only an error that is shown, and only once the trimmed text is valid for this
        // kind.
        if (_flow->state().contactError && channelOf(_options.type).isValid(text.trimmed()))
            _flow->clearContactError();
    });
    connect(_flow.get(), &AccountCodeFlow::stateChanged, this, &VerificationCodeDialog::refresh);
    connect(_bindState.get(), &BindState::stateChanged, this, &VerificationCodeDialog::refresh);
    // endFlow runs when the dialog finishes and again from the destructor.
    connect(this, &DialogFrame::finished, this, &VerificationCodeDialog::endFlow);
    refresh();
    startDetached(loadCaptcha(), QStringLiteral("加载图形验证码失败"));
}

VerificationCodeDialog::~VerificationCodeDialog() {
    endFlow();
}

void VerificationCodeDialog::endFlow() {
    // Disconnecting first means any stateChanged that end() emits no longer reaches refresh on
    // this dialog.
    disconnect(_flow.get(), nullptr, this, nullptr);
    _flow->end();
}

bool VerificationCodeDialog::isBusy() const {
    // Busy while the flow works or while the bind state marks this kind as binding.
    return _flow->state().isBusy() || _bindState->state().*channelOf(_options.type).binding;
}

void VerificationCodeDialog::refresh() {
    _steps->setCurrentIndex(_step == Step::inputTarget ? 0 : 1);
    _actions->_primary->setBusy(isBusy());
    // While busy the label is left as it is, and the button shows its busy state instead.
    if (!isBusy())
        _actions->_primary->setText(_step == Step::inputTarget ? QStringLiteral("下一步")
                                                               : QStringLiteral("确认"));
    const AccountCodeFlowState& flow = _flow->state();
    _codeSection->setCountdown(flow.countdownSeconds);
    _captcha->setLoading(flow.isCaptchaLoading);
    // While loading, the old image stays; once loaded, a missing image is set as empty bytes.
    if (!flow.isCaptchaLoading) _captcha->setImage(flow.captchaImage.value_or(QByteArray()));
    _captcha->refresh();
    _target->setErrorText(flow.contactError);
    const QString typed = _target->text().trimmed();
    // The step-2 text is masked from whatever the contact field holds on each refresh.
    _maskedTarget->setText(channelOf(_options.type).masked(typed));
    fitContent();
}

QCoro::Task<> VerificationCodeDialog::loadCaptcha() {
    // Keeps a handle of its own on the flow for the await, rather than reaching it through the
    // dialog.
    const auto flow = _flow.shared();
    co_await flow->loadCaptcha();
}

QCoro::Task<> VerificationCodeDialog::sendCode() {
    QPointer<VerificationCodeDialog> self(this);
    const auto flow = _flow.shared();
    // The request and the callback are copied before the await, so nothing after it reads the
    // dialog's fields.
    const CodeRequest request{_options.type, _target->text().trimmed(), _captcha->text().trimmed()};
    const SendCallback send = _options.send;
    const AccountCodeFlow::SendOutcome outcome = co_await flow->sendCode(request, send);
    // The dialog may be deleted or closed while the send runs.
    if (!self || !isOpen()) co_return;
    // Only a sent code moves to step 2, focuses the code field and shows the channel's toast.
    if (outcome == AccountCodeFlow::SendOutcome::sent) {
        _step = Step::inputCode;
        refresh();
        _codeSection->_code->lineEdit()->setFocus(Qt::OtherFocusReason);
        ToastHelper::showSuccess(this, QString::fromUtf8(channelOf(_options.type).sentToast));
    } else if (outcome == AccountCodeFlow::SendOutcome::refused) {
        _captcha->lineEdit()->clear();
    }
}

QCoro::Task<> VerificationCodeDialog::submit() {
    QPointer<VerificationCodeDialog> self(this);
    AppTextField* field = _codeSection->_code;
    const QString code = field->text().trimmed();
    // The code is checked locally first: its error is shown or cleared, and an invalid code never
    // reaches the flow.
    const ValidationResult check = Validators::validateCode(code);
    field->setErrorText(check.errorMessage);
    if (!check.isValid) {
        fitContent();
        co_return;
    }
    const auto flow = _flow.shared();
    const SubmitCallback submitCode = _options.submit;
    const tarnwick::Result<void> result = co_await flow->submitCode(code, submitCode);
    if (!self || !isOpen()) co_return;
    if (result.isSuccess()) {
        // Taken before accept(), so the success toast goes on the widget beneath the dialog rather
        // than on the closing dialog.
        QWidget* window = parentWidget();
        accept();
        ToastHelper::showSuccess(window, QStringLiteral("验证成功！"));
        co_return;
    }
    // On failure the dialog stays on step 2 and shows the message as an error toast.
    ToastHelper::showError(this, result.failure().message());
}

void VerificationCodeDialog::goToStep1() {
    // Going back keeps the contact and the captcha, but clears the code and its error and stops
    // the resend countdown.
    _step = Step::inputTarget;
    _codeSection->_code->lineEdit()->clear();
    _codeSection->_code->setErrorText(std::nullopt);
    _flow->cancelCountdown();
    refresh();
    _target->lineEdit()->setFocus(Qt::OtherFocusReason);
}

}  // namespace tarnwick
