/*
 * Builds the account's binding dialogs: a password dialog that unbinds the e-mail address, a
 * verification-code dialog wired to the phone or e-mail methods of the account's `Bind`, and a
 * chain that unbinds, refreshes the user and then binds a new address. Each show function opens
 * its dialog over the window of the widget it is given, awaits the dialog's result and turns only
 * Accepted into true. `BindChannel` pairs a channel's texts with member pointers into `Bind`, so
 * `showBindDialog` needs no branch per channel.
 */
#include "dialogs/binding_dialogs.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "account/bind.h"
#include "auth/auth_provider.h"
#include "controls/app_text_field.h"
#include "controls/busy_button.h"
#include "controls/toast_helper.h"
#include "detached_task.h"
#include "dialogs/account_dialog_parts.h"

namespace tarnwick {

namespace {
// Binding one kind of contact: the dialog's title and subtitle, and what the account does.
struct BindChannel {
    const char* title;
    const char* subtitle;
    // The send method takes the captcha before the contact; the send callback in `showBindDialog`
    // receives them the other way round and swaps them.
    QCoro::Task<Result<void>> (Bind::*sendCode)(CaptchaAnswer captcha, QString contact);
    QCoro::Task<Result<void>> (Bind::*bind)(QString contact, QString code);
};

// Function-local statics are built once and returned by reference, so the reference stays valid
// for the rest of the program. Any kind other than phone gets the e-mail channel.
const BindChannel& bindChannelOf(ContactKind kind) {
    static const BindChannel phone{"绑定手机号", "用于账号安全验证和重要操作通知",
                                   &Bind::sendPhoneCode, &Bind::bindPhone};
    static const BindChannel email{"绑定邮箱", "用于账号安全验证和密码找回", &Bind::sendEmailCode,
                                   &Bind::bindEmail};
    return kind == ContactKind::phone ? phone : email;
}

// Opens nothing and yields false when `context` is null. The dialog sits over the context's window
// rather than the context itself, and any result other than Accepted counts as false.
QCoro::Task<bool> showVerification(QWidget* context, ProviderContainer& container,
                                   VerificationCodeDialog::Options options) {
    if (!context) co_return false;
    auto* dialog = new VerificationCodeDialog(context->window(), container, std::move(options));
    dialog->open();
    const int result = co_await dialog->result();
    co_return result == DialogFrame::Accepted;
}
}  // namespace

UnbindEmailDialog::UnbindEmailDialog(QWidget* over, ProviderContainer& container,
                                     std::optional<QString> currentEmail)
    : DialogFrame(over, accountDialogLook()) {
    // The `Bind` is read from the container once and kept for every later submit.
    _bind = container.read(bindProvider);
    QWidget* host = card();
    card()->setAccessibleName(QStringLiteral("解绑邮箱"));
    body()->setSpacing(16);
    const QString text = currentEmail && !currentEmail->isEmpty()
                             ? QStringLiteral("请输入密码以确认解绑当前邮箱 ") + *currentEmail
                             : QStringLiteral("请输入密码以确认解绑当前邮箱");
    // Only the subtitle label is kept, in `_message`; the title label's pointer is not asked for.
    body()->addWidget(dialogHeader(QStringLiteral("unlink"), QStringLiteral("解绑邮箱"), text, host,
                                   nullptr, &_message));
    AppTextField::Options field;
    field.label = QStringLiteral("请输入登录密码");
    field.hint = QStringLiteral("请输入密码");
    field.obscured = true;
    field.showVisibilityToggle = true;
    _password = new AppTextField(field, host);
    body()->addWidget(_password);
    _confirm = new BusyButton(QStringLiteral("确认解绑"), host);
    body()->addWidget(_confirm);
    _cancel = outlinedButton(QStringLiteral("取消"), host);
    body()->addWidget(_cancel);
    // Enter presses "确认解绑".
    setDefaultButton(_confirm);
    connect(_confirm, &QPushButton::clicked, this,
            [this] { startDetached(submit(), QStringLiteral("解绑邮箱失败")); });
    connect(_cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(this, &DialogFrame::finished, this, [] {});
}

void UnbindEmailDialog::focusPassword() {
    _password->lineEdit()->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> UnbindEmailDialog::submit() {
    // Tracks whether the dialog still exists after the await below.
    QPointer<UnbindEmailDialog> self(this);
    if (_submitting) co_return;
    // Sent as typed: sign-in takes the password untrimmed, so a password that ends in a space
    // must be confirmed with it. Only blanks count as nothing typed.
    const QString password = _password->text();
    // An error from an earlier attempt is cleared before the new attempt is checked.
    _password->setErrorText(std::nullopt);
    // "   " counts as nothing typed: the error is shown, `fitContent` makes room for it, and no
    // request is sent.
    if (password.trimmed().isEmpty()) {
        _password->setErrorText(QStringLiteral("请输入密码"));
        fitContent();
        co_return;
    }
    _submitting = true;
    _confirm->setBusy(true);
    // A local copy of the shared pointer keeps the `Bind` alive across the await even if the
    // dialog is destroyed meanwhile.
    const auto bind = _bind;
    const tarnwick::Result<void> result = co_await bind->unbindEmail(password);
    // Once the dialog is gone or already closed, nothing more is touched, not even `_submitting`
    // or the busy state.
    if (!self || !isOpen()) co_return;
    _submitting = false;
    _confirm->setBusy(false);
    if (result.isSuccess()) {
        // The parent is taken before `accept` so that the success toast appears over the window
        // after the dialog has closed.
        QWidget* window = parentWidget();
        accept();
        ToastHelper::showSuccess(window, QStringLiteral("邮箱已解绑"));
        co_return;
    }
    // The failure's message appears under the password field, and the dialog is refitted to the
    // added line.
    _password->setErrorText(result.failure().message());
    fitContent();
}

QCoro::Task<bool> showBindDialog(QWidget* context, ProviderContainer& container,
                                 ContactKind channel) {
    const BindChannel& bound = bindChannelOf(channel);
    const std::shared_ptr<Bind> bind = container.read(bindProvider);
    // The member pointers are copied to locals so that the lambdas can capture them by value, next
    // to the shared `Bind`.
    const auto sendCode = bound.sendCode;
    const auto bindContact = bound.bind;
    VerificationCodeDialog::SendCallback send = [bind, sendCode](QString contact,
                                                                 CaptchaAnswer captcha) {
        return (bind.get()->*sendCode)(std::move(captcha), std::move(contact));
    };
    VerificationCodeDialog::SubmitCallback submit = [bind, bindContact](QString contact,
                                                                        QString code) {
        return (bind.get()->*bindContact)(std::move(contact), std::move(code));
    };
    VerificationCodeDialog::Options options{channel, QString::fromUtf8(bound.title),
                                            QString::fromUtf8(bound.subtitle), std::move(send),
                                            std::move(submit)};
    co_return co_await showVerification(context, container, std::move(options));
}

QCoro::Task<bool> showUnbindEmailDialog(QWidget* context, ProviderContainer& container,
                                        std::optional<QString> currentEmail) {
    if (!context) co_return false;
    auto* dialog = new UnbindEmailDialog(context->window(), container, std::move(currentEmail));
    dialog->open();
    dialog->focusPassword();
    const int result = co_await dialog->result();
    co_return result == DialogFrame::Accepted;
}

// Each step is awaited in turn: unbind, refresh, bind. If either `context` or its window is
// missing, the unbind dialog yields false and nothing more runs.
QCoro::Task<bool> showChangeEmailDialog(QWidget* context, ProviderContainer& container,
                                        std::optional<QString> currentEmail) {
    // The window, not the view that asked: that one may close while the chain runs.
    QPointer<QWidget> window = context ? context->window() : nullptr;
    const bool unbound = co_await showUnbindEmailDialog(window, container, std::move(currentEmail));
    // Stops when the unbind was not accepted or the window has closed during it.
    if (!unbound || !window) co_return false;
    const auto auth = container.read(authProvider);
    // The user info is refreshed between the unbind and the bind; the window is checked again
    // afterwards, because it may close during the refresh.
    co_await auth->refreshUserInfo();
    if (!window) co_return false;
    co_return co_await showBindDialog(window, container, ContactKind::email);
}

}  // namespace tarnwick
