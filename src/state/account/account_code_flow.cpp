/*
 * Runs the code-sending step shared by the password reset and the contact binding. All state lives
 * in one AccountCodeFlowState, and each change copies it, edits the copy and hands it to setState.
 * Each coroutine records the current round and a QPointer before it awaits; on resuming, it drops
 * its answer if the object is gone or end() has bumped the round. The resend countdown sets a
 * deadline from the injected clock. A one-second timer then drives tick, which recomputes the
 * remaining seconds from that deadline.
 */
#include "account/account_code_flow.h"

#include <QPointer>
#include <QtMath>

#include "app_logger.h"
#include "contact_masks.h"
#include "detached_task.h"
#include "infrastructure_providers.h"
#include "platform/clock.h"
#include "qobject_pointer.h"
#include "repositories/auth_repository.h"
#include "services/captcha_api_service.h"
#include "session/session.h"

namespace tarnwick {

AccountCodeFlow::AccountCodeFlow(ProviderContainer& container, std::shared_ptr<const Clock> clock,
                                 AccountCodePurpose purpose)
    : _container(container), _clock(std::move(clock)), _purpose(purpose) {
    _timer.setInterval(1000);
    connect(&_timer, &QTimer::timeout, this, &AccountCodeFlow::tick);
}

bool AccountCodeFlow::usesCaptcha(ContactKind kind) const {
    // The binding always uses the captcha, while the reset uses it only for phone sends.
    return _purpose == AccountCodePurpose::contactBinding || kind == ContactKind::phone;
}

void AccountCodeFlow::setState(AccountCodeFlowState state) {
    // With a whole-state comparison, a no-op change emits no stateChanged.
    if (state == _state) return;
    _state = std::move(state);
    Q_EMIT stateChanged();
}

QCoro::Task<> AccountCodeFlow::loadCaptcha() {
    QPointer<AccountCodeFlow> self(this);
    const quint64 round = _round;
    const auto service = _container.read(captchaApiServiceProvider);
    AccountCodeFlowState loading = _state;
    loading.isCaptchaLoading = true;
    setState(std::move(loading));
    const Result<CaptchaData> result = co_await service->getCaptcha();
    // The state is copied again after the await, because other calls may have changed it
    // meanwhile.
    if (!self || !isCurrent(round)) co_return;
    AccountCodeFlowState next = _state;
    next.isCaptchaLoading = false;
    if (result.isSuccess()) {
        next.captchaId = result.value().captchaId;
        // The decoded bytes are stored as they are, and the form decides whether they make a
        // picture.
        next.captchaImage = QByteArray::fromBase64(result.value().image.toLatin1());
    } else {
        const bool reset = _purpose == AccountCodePurpose::passwordReset;
        AppLogger::error((reset ? QStringLiteral("图形验证码加载失败: ")
                                : QStringLiteral("[图形验证码] 加载失败: ")) +
                         result.failure().message());
        // A failed load clears the picture for both purposes, but only the reset also drops the
        // identifier.
        next.captchaImage.reset();
        // The binding may still send with the identifier it had.
        if (reset) next.captchaId.reset();
    }
    setState(std::move(next));
}

QCoro::Task<AccountCodeFlow::SendOutcome> AccountCodeFlow::sendCode(CodeRequest request,
                                                                    CodeSender send) {
    QPointer<AccountCodeFlow> self(this);
    const quint64 round = _round;
    const bool withCaptcha = usesCaptcha(request.kind);
    AccountCodeFlowState next = _state;
    next.contactError.reset();
    next.captchaError.reset();
    // The email check names the address differently per purpose. The captcha is checked only once
    // the contact is valid, so an invalid contact is reported alone.
    const ValidationResult contact =
        request.kind == ContactKind::phone
            ? Validators::validatePhone(request.contact)
            : Validators::validateEmail(request.contact,
                                        _purpose == AccountCodePurpose::passwordReset
                                            ? EmailNoun::mailAddress
                                            : EmailNoun::mailbox);
    if (!contact.isValid) {
        next.contactError = contact.errorMessage;
    } else if (withCaptcha) {
        const ValidationResult answer = Validators::validateCaptchaAnswer(request.captchaAnswer);
        if (!answer.isValid)
            next.captchaError = answer.errorMessage;
        else if (!next.captchaId)
            next.captchaError = QStringLiteral("图形验证码未加载，请刷新");
    }
    // An invalid request returns before isSending is set, so no send starts.
    if (next.contactError || next.captchaError) {
        setState(std::move(next));
        co_return SendOutcome::invalid;
    }
    // Phone numbers are sent with the "+86" prefix, and this exact string is kept as sentContact
    // for submitCode.
    const QString sent = request.kind == ContactKind::phone
                             ? QStringLiteral("+86") + request.contact
                             : request.contact;
    next.isSending = true;
    next.sentContact = sent;
    setState(std::move(next));
    // The identifier is read from the state after setState; with no captcha loaded it is an empty
    // string. The answer is empty when this kind uses no captcha.
    const CaptchaAnswer captcha{_state.captchaId.value_or(QString()),
                                withCaptcha ? request.captchaAnswer : QString()};
    const Result<void> result = co_await send(sent, captcha);
    // Logging happens before the round check, so dropped sends are logged too, with the contact
    // masked.
    AppLogger::event(
        QStringLiteral("发送验证码") +
        (result.isSuccess() ? QStringLiteral("成功")
                            : QStringLiteral("失败: ") + result.failure().message()) +
        QStringLiteral(" (") +
        (request.kind == ContactKind::phone ? QStringLiteral("手机 ") : QStringLiteral("邮箱 ")) +
        ContactMasks::maskAccount(request.contact) + QLatin1Char(')'));
    if (!self || !isCurrent(round)) co_return SendOutcome::dropped;
    AccountCodeFlowState after = _state;
    after.isSending = false;
    if (result.isSuccess()) {
        setState(std::move(after));
        startCountdown();
        co_return SendOutcome::sent;
    }
    (withCaptcha ? after.captchaError : after.contactError) = result.failure().message();
    setState(std::move(after));
    if (withCaptcha) startDetached(loadCaptcha(), QStringLiteral("加载图形验证码失败"));
    co_return SendOutcome::refused;
}

QCoro::Task<AccountCodeFlow::SendOutcome> AccountCodeFlow::sendResetCode(CodeRequest request) {
    const auto repository = _container.read(authRepositoryProvider);
    const bool byPhone = request.kind == ContactKind::phone;
    // The contact as sent goes into the phone or the email field of the reset request, and the
    // other field stays empty.
    const CodeSender send = [repository, byPhone](QString contact, CaptchaAnswer captcha) {
        const ResetCodeRequest reset{std::move(captcha), byPhone ? QString() : contact,
                                     byPhone ? contact : QString()};
        return repository->sendResetCode(reset);
    };
    co_return co_await sendCode(std::move(request), send);
}

QCoro::Task<Result<void>> AccountCodeFlow::submitCode(QString code, CodeSubmitter submit) {
    QPointer<AccountCodeFlow> self(this);
    const quint64 round = _round;
    AccountCodeFlowState next = _state;
    next.isSubmitting = true;
    setState(std::move(next));
    // An empty contact is passed when no code has been sent yet.
    const QString contact = _state.sentContact.value_or(QString());
    Result<void> result = co_await submit(contact, std::move(code));
    // The result is returned even when dropped; only the state update is skipped.
    if (self && isCurrent(round)) {
        AccountCodeFlowState after = _state;
        after.isSubmitting = false;
        setState(std::move(after));
    }
    co_return result;
}

QCoro::Task<Result<void>> AccountCodeFlow::resetPassword(PasswordReset reset) {
    const auto repository = _container.read(authRepositoryProvider);
    // The contact and code arguments are ignored, since the PasswordReset already carries them.
    // Its code is passed along only to fit submitCode.
    const CodeSubmitter submit = [repository, reset](QString, QString) {
        return repository->resetPassword(reset);
    };
    co_return co_await submitCode(reset.code, submit);
}

void AccountCodeFlow::clearContactError() {
    AccountCodeFlowState next = _state;
    next.contactError.reset();
    setState(std::move(next));
}

void AccountCodeFlow::startCountdown() {
    // Stopping first makes a restart reset the timer phase. The deadline is then now plus 60
    // seconds.
    _timer.stop();
    _deadline = _clock->now().addSecs(countdownLength);
    AccountCodeFlowState next = _state;
    next.countdownSeconds = countdownLength;
    setState(std::move(next));
    _timer.start();
}

void AccountCodeFlow::cancelCountdown() {
    _timer.stop();
    AccountCodeFlowState next = _state;
    next.countdownSeconds = 0;
    setState(std::move(next));
}

void AccountCodeFlow::tick() {
    const qint64 left = _clock->now().msecsTo(_deadline);
    AccountCodeFlowState next = _state;
    // Rounding up keeps a partial second showing. For example, 58,400 ms left gives 58.4, which
    // shows as 59; the timer stops once 0 is reached.
    next.countdownSeconds = left <= 0 ? 0 : static_cast<int>(qCeil(left / 1000.0));
    if (next.countdownSeconds <= 0) _timer.stop();
    setState(std::move(next));
}

void AccountCodeFlow::end() {
    _timer.stop();
    // Bumping the round makes every pending coroutine treat its answer as dropped.
    ++_round;
    setState(AccountCodeFlowState());
}

// This flow reads only the clock, so unlike the contact flow it does not depend on the session
// provider.
const Provider<AccountCodeFlow> passwordResetCodeFlowProvider(
    QStringLiteral("passwordResetCodeFlowProvider"), [](ProviderContainer& c) {
        return makeQObjectShared<AccountCodeFlow>(c, c.read(clockProvider),
                                                  AccountCodePurpose::passwordReset);
    });
const Provider<AccountCodeFlow> contactCodeFlowProvider(
    QStringLiteral("contactCodeFlowProvider"), [](ProviderContainer& c) {
        // Bound to the session, as the binding is: a new one per user.
        c.read(sessionProvider);
        return makeQObjectShared<AccountCodeFlow>(c, c.read(clockProvider),
                                                  AccountCodePurpose::contactBinding);
    });

}  // namespace tarnwick
