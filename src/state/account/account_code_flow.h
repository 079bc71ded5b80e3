#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "models/account_requests.h"
#include "provider_container.h"
#include "result.h"
#include "validators.h"

namespace tarnwick {

class Clock;

// Which form the flow serves. The password reset names an address "邮箱地址", sends an
// e-mail code without a captcha, and forgets the captcha identifier when a load fails; the
// contact binding says "邮箱", always asks for the captcha, and keeps the identifier it had.
enum class AccountCodePurpose { passwordReset, contactBinding };

enum class ContactKind { phone, email };

// Where a code-entry form stands: its image captcha, the code it sent, the resend countdown and
// the errors of the send step.
struct AccountCodeFlowState {
    bool isCaptchaLoading = false;
    std::optional<QString> captchaId;
    // The picture, decoded from Base64; bytes that are no picture show as none.
    std::optional<QByteArray> captchaImage;
    std::optional<QString> contactError;
    std::optional<QString> captchaError;
    bool isSending = false;              // a code is on its way
    bool isSubmitting = false;           // the code (or the new password) is on its way
    std::optional<QString> sentContact;  // as sent: a phone number with "+86"
    int countdownSeconds = 0;            // until the code may be sent again

    bool isBusy() const { return isSending || isSubmitting; }
    friend bool operator==(const AccountCodeFlowState&, const AccountCodeFlowState&) = default;
};

// A send as the user typed it.
struct CodeRequest {
    ContactKind kind = ContactKind::phone;
    QString contact;        // trimmed, without "+86"
    QString captchaAnswer;  // trimmed
};

// What the password reset and the contact binding share: loading the image captcha, checking
// and sending a code, the 60-second resend countdown and the errors of that step. The countdown
// counts against the clock, so a late timer never stretches it.
class AccountCodeFlow : public QObject {
    Q_OBJECT
public:
    // Sends a code to the contact as sent, with the captcha's identifier and answer.
    using CodeSender =
        std::function<QCoro::Task<Result<void>>(QString contact, CaptchaAnswer captcha)>;
    // Proves the contact as sent with the code.
    using CodeSubmitter = std::function<QCoro::Task<Result<void>>(QString contact, QString code)>;

    enum class SendOutcome {
        invalid,  // an input rule failed; its message is in the state
        sent,     // the countdown runs
        refused,  // the service's message is in the state; a new captcha is on its way
        dropped,  // the form closed meanwhile
    };

    static constexpr int countdownLength = 60;

    AccountCodeFlow(ProviderContainer& container, std::shared_ptr<const Clock> clock,
                    AccountCodePurpose purpose);

    const AccountCodeFlowState& state() const { return _state; }
    AccountCodePurpose purpose() const { return _purpose; }
    // Whether a send to `kind` goes with the captcha's answer.
    bool usesCaptcha(ContactKind kind) const;

    QCoro::Task<> loadCaptcha();
    // Checks the contact and, where it is asked for, the captcha; then sends through `send`.
    // Sent: the countdown starts. Refused: the message goes under the captcha (or under the
    // contact when there is no captcha) and a new captcha loads.
    QCoro::Task<SendOutcome> sendCode(CodeRequest request, CodeSender send);
    // The same through the password-reset call.
    QCoro::Task<SendOutcome> sendResetCode(CodeRequest request);
    // Hands the code and the contact as sent to `submit`.
    QCoro::Task<Result<void>> submitCode(QString code, CodeSubmitter submit);
    QCoro::Task<Result<void>> resetPassword(PasswordReset reset);

    void clearContactError();
    void cancelCountdown();
    // One step of the one-second timer: the seconds left, from the clock.
    void tick();
    // The form has closed: the timer stops, answers still on their way are dropped, and the
    // state is the initial one again for whichever form comes next.
    void end();

Q_SIGNALS:
    void stateChanged();

private:
    void setState(AccountCodeFlowState state);
    void startCountdown();
    bool isCurrent(quint64 round) const { return round == _round; }

    ProviderContainer& _container;
    std::shared_ptr<const Clock> _clock;
    AccountCodePurpose _purpose;
    AccountCodeFlowState _state;
    QTimer _timer;
    QDateTime _deadline;
    quint64 _round = 0;  // bumped by end(): answers of an earlier round are dropped
};

// One flow per open form: released when no form watches it, so each starts afresh.
extern const Provider<AccountCodeFlow> passwordResetCodeFlowProvider;
extern const Provider<AccountCodeFlow> contactCodeFlowProvider;  // per session

}  // namespace tarnwick
