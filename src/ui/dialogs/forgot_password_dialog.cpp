/*
 * Runs the password reset as four pages of one stacked widget, selected by _step: pick phone or
 * e-mail, enter the account (plus a picture captcha for phone), enter the code, then set the new
 * password. A shared AccountCodeFlow holds the server side: captcha loading, sending the code, the
 * countdown, errors and the final reset. Every stateChanged from it, and every step change made
 * here, goes through refresh(), which repaints all pages from _step, _method and the flow's state.
 * The asynchronous actions run detached and re-check after each await that the dialog still exists
 * and is open. Closing or destroying the dialog disconnects it from the flow and ends the flow.
 */
#include "dialogs/forgot_password_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "controls/app_text_field.h"
#include "controls/busy_button.h"
#include "controls/captcha_input_field.h"
#include "controls/toast_helper.h"
#include "detached_task.h"
#include "dialogs/account_dialog_parts.h"
#include "dialogs/reset_method_card.h"
#include "dialogs/step_indicator.h"
#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

namespace {
// This frame look has no close button, and a click outside closes the dialog. It is 448 wide with
// a 16 radius and 32-pixel margins all round.
DialogFrame::Look resetLook() {
    DialogFrame::Look look;
    look.closeButton = false;
    look.outsideCloses = true;
    look.width = 448;
    look.radius = 16;
    look.margins = QMargins(32, 32, 32, 32);
    // Its own soft shadow: the theme's shade at 10 %, 4 down, blur 20.
    look.shadow = ShadowLook{AppColors::withAlpha(AppColors::shade, 0.1), QPointF(0, 4), 20, 16};
    return look;
}

// Builds one step page whose column has zero margins and 16-pixel spacing. The column is handed
// back through `out` for the caller to fill, and the page is returned for the stack.
QWidget* column(QWidget* parent, QVBoxLayout** out) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    *out = layout;
    return page;
}

// Builds a labelled text field with a leading icon. A secret field is obscured and gets the
// show/hide toggle, both driven by the one flag.
AppTextField* field(const QString& label, const QString& hint, const QString& icon, QWidget* parent,
                    bool secret = false) {
    AppTextField::Options o;
    o.label = label;
    o.hint = hint;
    o.prefixIcon = icon;
    o.obscured = secret;
    o.showVisibilityToggle = secret;
    return new AppTextField(o, parent);
}
}  // namespace

ForgotPasswordDialog::ForgotPasswordDialog(QWidget* over, ProviderContainer& container)
    : DialogFrame(over, resetLook()) {
    // The flow must exist before the captcha's errorFor lambda or refresh() read its state.
    _flow = Watched(container, passwordResetCodeFlowProvider);
    QWidget* host = card();
    body()->setSpacing(20);

    _back = linkButton(QStringLiteral("返回登录"), host);
    _back->setObjectName(QStringLiteral("backLink"));
    _back->setIcon(
        LucideIcons::controlIcon(QStringLiteral("chevron-left"), AppColors::textSecondary));
    body()->addWidget(_back, 0, Qt::AlignLeft);

    auto* header = new QVBoxLayout;
    header->setSpacing(6);
    _title = new QLabel(host);
    _title->setObjectName(QStringLiteral("resetTitle"));
    header->addWidget(_title);
    _subtitle = new QLabel(host);
    _subtitle->setObjectName(QStringLiteral("accountDialogSubtitle"));
    header->addWidget(_subtitle);
    body()->addLayout(header);

    _indicator = new StepIndicator(host);
    body()->addWidget(_indicator);

    // Pages are added in the order of the Step enum, so refresh() can show a step by casting it to
    // an index. Adding or reordering a page must keep the two matched.
    _steps = new QStackedWidget(host);
    _steps->setObjectName(QStringLiteral("dialogSteps"));
    QVBoxLayout* layout = nullptr;
    // Choose the method.
    QWidget* choose = column(_steps, &layout);
    _phoneOption =
        new ResetMethodCard(QStringLiteral("smartphone"), QStringLiteral("通过手机号找回"),
                            QStringLiteral("使用绑定的手机号验证身份"), choose);
    _emailOption = new ResetMethodCard(QStringLiteral("mail"), QStringLiteral("通过邮箱找回"),
                                       QStringLiteral("使用绑定的邮箱验证身份"), choose);
    layout->addWidget(_phoneOption);
    layout->addWidget(_emailOption);
    layout->addStretch();
    _steps->addWidget(choose);
    // The account, and a captcha for the phone.
    QWidget* account = column(_steps, &layout);
    _email = field(QStringLiteral("邮箱地址"), QStringLiteral("请输入注册邮箱"),
                   QStringLiteral("mail"), account);
    _email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    _phone = field(QStringLiteral("手机号"), QStringLiteral("请输入注册手机号"),
                   QStringLiteral("smartphone"), account);
    // Eleven characters; resetPassword later puts '+86' in front of the number.
    _phone->lineEdit()->setMaxLength(11);
    _phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    CaptchaInputField::Options captcha;
    captcha.hint = QStringLiteral("请输入4位验证码");
    captcha.maxLength = 4;
    captcha.showLeadingIcon = true;
    // The captcha's error text is read from the flow on each refresh rather than stored in the
    // field.
    captcha.errorFor = [this](const QString&) { return _flow->state().captchaError; };
    _captcha = new CaptchaInputField(captcha, account);
    _send = new BusyButton(QStringLiteral("发送验证码"), account);
    layout->addWidget(_email);
    layout->addWidget(_phone);
    layout->addWidget(_captcha);
    layout->addWidget(_send);
    _steps->addWidget(account);
    // The code.
    QWidget* codeStep = column(_steps, &layout);
    _code = field(QStringLiteral("验证码"), QStringLiteral("请输入6位验证码"),
                  QStringLiteral("tag"), codeStep);
    acceptCode(_code->lineEdit(), Validators::codeLength);
    layout->addWidget(_code);
    auto* sentRow = new QHBoxLayout;
    _sentTo = new QLabel(codeStep);
    _sentTo->setObjectName(QStringLiteral("authHint"));
    _sentTo->setTextFormat(Qt::PlainText);
    sentRow->addWidget(_sentTo, 1);
    _resend = linkButton(QStringLiteral("重新发送"), codeStep);
    _resend->setObjectName(QStringLiteral("resendLink"));
    sentRow->addWidget(_resend);
    layout->addLayout(sentRow);
    _verify = new QPushButton(QStringLiteral("验证"), codeStep);
    _verify->setObjectName(QStringLiteral("dialogPrimary"));
    _verify->setProperty("role", QStringLiteral("primary"));
    _verify->setFixedHeight(48);
    _verify->setCursor(Qt::PointingHandCursor);
    layout->addWidget(_verify);
    _steps->addWidget(codeStep);
    // The new password.
    QWidget* passwordStep = column(_steps, &layout);
    _password = field(QStringLiteral("新密码"), QStringLiteral("请输入新密码（至少6个字符）"),
                      QStringLiteral("lock"), passwordStep, true);
    _confirm = field(QStringLiteral("确认新密码"), QStringLiteral("请再次输入新密码"),
                     QStringLiteral("lock"), passwordStep, true);
    _reset = new BusyButton(QStringLiteral("重置密码"), passwordStep);
    layout->addWidget(_password);
    layout->addWidget(_confirm);
    layout->addWidget(_reset);
    _steps->addWidget(passwordStep);
    body()->addWidget(_steps);

    // '返回登录' only rejects; the finished connection below then ends the flow.
    connect(_back, &QPushButton::clicked, this, [this] { reject(); });
    connect(_phoneOption, &QPushButton::clicked, this,
            [this] { chooseMethod(ResetMethod::phone); });
    connect(_emailOption, &QPushButton::clicked, this,
            [this] { chooseMethod(ResetMethod::email); });
    connect(_captcha, &CaptchaInputField::refreshRequested, this,
            [this] { startDetached(loadCaptcha(), QStringLiteral("加载图形验证码失败")); });
    connect(_send, &QPushButton::clicked, this,
            [this] { startDetached(sendCode(), QStringLiteral("发送验证码失败")); });
    // Resend uses the same sendCode as the first send. refresh() disables it while the countdown
    // is above zero.
    connect(_resend, &QPushButton::clicked, this,
            [this] { startDetached(sendCode(), QStringLiteral("发送验证码失败")); });
    connect(_verify, &QPushButton::clicked, this, &ForgotPasswordDialog::verifyCode);
    connect(_reset, &QPushButton::clicked, this,
            [this] { startDetached(resetPassword(), QStringLiteral("重置密码失败")); });
    connect(_flow.get(), &AccountCodeFlow::stateChanged, this, &ForgotPasswordDialog::refresh);
    // Ending the flow on finished releases it as soon as the dialog closes, not only when the
    // dialog is deleted.
    connect(this, &DialogFrame::finished, this, &ForgotPasswordDialog::endFlow);
    refresh();
    // The captcha is fetched right away, so it is ready if phone is chosen.
    startDetached(loadCaptcha(), QStringLiteral("加载图形验证码失败"));
}

ForgotPasswordDialog::~ForgotPasswordDialog() {
    // Ends the flow when the dialog is destroyed without finishing. After a normal close, endFlow
    // runs from finished and then again here.
    endFlow();
}

void ForgotPasswordDialog::endFlow() {
    // Disconnecting first keeps any state change caused by end() from reaching refresh() on a
    // dialog that is closing or being torn down.
    disconnect(_flow.get(), nullptr, this, nullptr);
    _flow->end();
}

QString ForgotPasswordDialog::accountText() const {
    // Returns the trimmed text of whichever field the chosen method shows; the hidden field's
    // content is ignored.
    return _method == ResetMethod::email ? _email->text().trimmed() : _phone->text().trimmed();
}

// Updates every page, not just the visible one, so calling it after any change to the step, method
// or flow state is enough.
void ForgotPasswordDialog::refresh() {
    const bool phone = _method == ResetMethod::phone;
    switch (_step) {
        case Step::chooseMethod:
            _title->setText(QStringLiteral("找回密码"));
            _subtitle->setText(QStringLiteral("请选择验证方式"));
            break;
        case Step::inputAccount:
            _title->setText(phone ? QStringLiteral("手机找回") : QStringLiteral("邮箱找回"));
            _subtitle->setText(phone ? QStringLiteral("请输入您的注册手机号")
                                     : QStringLiteral("请输入您的注册邮箱"));
            break;
        case Step::inputCode:
            _title->setText(QStringLiteral("验证身份"));
            _subtitle->setText(QStringLiteral("我们已向您的") +
                               (phone ? QStringLiteral("手机") : QStringLiteral("邮箱")) +
                               QStringLiteral("发送了验证码"));
            break;
        case Step::inputPassword:
            _title->setText(QStringLiteral("设置新密码"));
            _subtitle->setText(QStringLiteral("请设置新密码"));
            break;
    }
    card()->setAccessibleName(_title->text());
    // The indicator is hidden on the choice page. On the other pages the Step value is its index,
    // e.g. inputCode gives 2.
    _indicator->setVisible(_step != Step::chooseMethod);
    _indicator->setStep(static_cast<int>(_step),
                        phone ? QStringLiteral("验证手机") : QStringLiteral("验证邮箱"));
    _steps->setCurrentIndex(static_cast<int>(_step));
    _email->setVisible(!phone);
    _phone->setVisible(phone);
    const AccountCodeFlowState& flow = _flow->state();
    // The flow has a single contactError. It is shown under whichever field is visible and cleared
    // from the other.
    _email->setErrorText(phone ? std::nullopt : flow.contactError);
    _phone->setErrorText(phone ? flow.contactError : std::nullopt);
    _captcha->setVisible(phone);
    _captcha->setLoading(flow.isCaptchaLoading);
    // The image is replaced only once loading has ended; a missing image becomes an empty byte
    // array.
    if (!flow.isCaptchaLoading) _captcha->setImage(flow.captchaImage.value_or(QByteArray()));
    _captcha->refresh();
    // The flow's busy flag spins only the current step's button, so a busy send does not spin
    // "重置密码".
    _send->setBusy(flow.isBusy() && _step == Step::inputAccount);
    _reset->setBusy(flow.isBusy() && _step == Step::inputPassword);
    const int seconds = flow.countdownSeconds;
    // E.g. countdownSeconds 42 shows '42秒后重发' and disables the link; at 0 or below it reads '重新发送'
    // and is enabled again.
    _resend->setText(seconds > 0 ? QString::number(seconds) + QStringLiteral("秒后重发")
                                 : QStringLiteral("重新发送"));
    _resend->setEnabled(seconds <= 0);
    // Recomputed on each refresh from the account field of the chosen method.
    _sentTo->setText(QStringLiteral("验证码已发送至 ") + accountText());
    // Enter presses the step's button.
    setDefaultButton(_step == Step::inputAccount    ? static_cast<QPushButton*>(_send)
                     : _step == Step::inputCode     ? _verify
                     : _step == Step::inputPassword ? static_cast<QPushButton*>(_reset)
                                                    : nullptr);
    fitContent();
}

void ForgotPasswordDialog::chooseMethod(ResetMethod method) {
    _method = method;
    // Both the method and the step are set before refresh(), so the account page shows the right
    // field. Focus is given afterwards because the field is only visible then.
    _step = Step::inputAccount;
    refresh();
    (method == ResetMethod::phone ? _phone : _email)->lineEdit()->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> ForgotPasswordDialog::loadCaptcha() {
    // The flow is held by shared ownership across the await, so it outlives the dialog if the
    // dialog goes first.
    const auto flow = _flow.shared();
    co_await flow->loadCaptcha();
}

QCoro::Task<> ForgotPasswordDialog::sendCode() {
    // self detects deletion during the await, and isOpen() drops results that arrive after the
    // dialog has closed.
    QPointer<ForgotPasswordDialog> self(this);
    const auto flow = _flow.shared();
    const bool byPhone = _method == ResetMethod::phone;
    const CodeRequest request{byPhone ? ContactKind::phone : ContactKind::email, accountText(),
                              _captcha->text().trimmed()};
    const AccountCodeFlow::SendOutcome outcome = co_await flow->sendResetCode(request);
    if (!self || !isOpen()) co_return;
    // Only a sent code advances to the code page; any other outcome leaves the page as it is.
    if (outcome == AccountCodeFlow::SendOutcome::sent) {
        _step = Step::inputCode;
        refresh();
        _code->lineEdit()->setFocus(Qt::OtherFocusReason);
        ToastHelper::showSuccess(
            this, byPhone ? QStringLiteral("验证码已发送至您的手机")
                          : QStringLiteral("验证码已发送至您的邮箱，如未收到，请检查垃圾邮件"));
    } else if (outcome == AccountCodeFlow::SendOutcome::refused && byPhone) {
        _captcha->lineEdit()->clear();
    }
}

// Checks only the code's form locally. The code itself goes to the server together with the new
// password in resetPassword.
void ForgotPasswordDialog::verifyCode() {
    const ValidationResult check = Validators::validateCode(_code->text().trimmed());
    _code->setErrorText(check.errorMessage);
    if (check.isValid) {
        _step = Step::inputPassword;
        refresh();
        _password->lineEdit()->setFocus(Qt::OtherFocusReason);
        return;
    }
    // On failure only the error text changes, so the frame is refitted.
    fitContent();
}

QCoro::Task<> ForgotPasswordDialog::resetPassword() {
    QPointer<ForgotPasswordDialog> self(this);
    const QString password = _password->text();
    const ValidationResult passwordCheck = Validators::validateNewPassword(password);
    // The confirmation is checked only when the password passes. At most one of the two fields
    // therefore shows an error.
    const ValidationResult confirmCheck =
        passwordCheck.isValid ? Validators::validateConfirmation(password, _confirm->text())
                              : ValidationResult::valid();
    _password->setErrorText(passwordCheck.errorMessage);
    _confirm->setErrorText(confirmCheck.errorMessage);
    // fitContent() returns void, so this co_return refits and then ends the coroutine.
    if (!passwordCheck.isValid || !confirmCheck.isValid) co_return fitContent();
    const bool byPhone = _method == ResetMethod::phone;
    const auto flow = _flow.shared();
    // Only the field of the chosen method is filled, and the phone gets '+86' in front, e.g.
    // 13812345678 becomes +8613812345678.
    const PasswordReset reset{
        _code->text().trimmed(), byPhone ? QString() : _email->text().trimmed(),
        byPhone ? QStringLiteral("+86") + _phone->text().trimmed() : QString(), password};
    const tarnwick::Result<void> result = co_await flow->resetPassword(reset);
    if (!self || !isOpen()) co_return;
    if (result.isSuccess()) {
        // The parent is taken before accept(), so the success toast appears over the window
        // beneath rather than on the closing dialog.
        QWidget* window = parentWidget();
        accept();
        ToastHelper::showSuccess(window, QStringLiteral("密码重置成功，请使用新密码登录"));
        co_return;
    }
    // Any server failure is shown under the new-password field, whatever its cause.
    _password->setErrorText(result.failure().message());
    fitContent();
}

QCoro::Task<> showForgotPasswordDialog(QWidget* context, ProviderContainer& container) {
    // Without a context there is no window to open over, so nothing happens.
    if (!context) co_return;
    auto* dialog = new ForgotPasswordDialog(context->window(), container);
    dialog->open();
    co_await dialog->result();
}

}  // namespace tarnwick
