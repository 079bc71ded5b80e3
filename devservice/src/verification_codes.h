#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <deque>
#include <optional>

namespace devservice {

// Image captchas and the codes "sent" by SMS or e-mail (printed on the console), with the
// service's sending limits.
class VerificationCodes {
public:
    static constexpr qint64 kCaptchaLifetime = 300;
    static constexpr qint64 kCodeLifetime = 600;
    static constexpr qint64 kResendInterval = 60;
    static constexpr int kPhoneHourlyLimit = 5;
    static constexpr int kPhoneDailyLimit = 10;
    static constexpr int kRequestsPerMinuteLimit = 30;

    // A new captcha valid until `expiresAt`; returns its id and sets its answer.
    QString newCaptcha(qint64 expiresAt, QString* answer);
    // Checks and uses up a captcha.
    bool takeCaptcha(const QString& id, const QString& answer, qint64 now);

    // A refusal by the sending limits: the service code and its message.
    struct Refusal {
        int code;
        QString message;
    };
    // Applies the sending limits and "sends" a code to `target` for `purpose`.
    std::optional<Refusal> send(const QString& target, bool isPhone, const QString& purpose,
                                qint64 now);
    // Checks and uses up the code last sent to `target` for `purpose`.
    bool take(const QString& target, const QString& code, const QString& purpose, qint64 now);

    QString lastCodeSentTo(const QString& target) const { return _codes.value(target).code; }
    QString captchaAnswer(const QString& id) const { return _captchas.value(id).first; }

private:
    struct SentCode {
        QString code;
        qint64 expiresAt = 0;
        QString purpose;  // "reset", "bind"
    };

    QHash<QString, QPair<QString, qint64>> _captchas;  // id -> (answer, expiry)
    QHash<QString, SentCode> _codes;                   // target -> last code
    QHash<QString, qint64> _lastSent;                  // target -> time
    QHash<QString, QList<qint64>> _phoneSends;         // phone -> send times
    std::deque<qint64> _sendRequests;                  // times of code requests, all targets
};

}  // namespace devservice
