#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <optional>

#include "platform/clock.h"

namespace tarnwick {

// What the code-entry dialogs share: the 60-second resend countdown and the captcha image with
// its loading flag. The countdown counts against the clock, so a late timer never stretches it.
class VerificationCodeMixin : public QObject {
    Q_OBJECT
public:
    explicit VerificationCodeMixin(const Clock& clock = Clock::system(), QObject* parent = nullptr);

    void startCountdown();
    void cancelCountdown();
    int countdownSeconds() const { return _seconds; }
    bool isCountingDown() const { return _seconds > 0; }
    // One step of the one-second timer: the seconds left, from the clock.
    void tick();

    void setCaptchaLoading();
    // Bytes that are not a picture count as no image.
    void setCaptchaImage(std::optional<QByteArray> bytes);
    bool isCaptchaLoading() const { return _captchaLoading; }
    const std::optional<QByteArray>& captchaImage() const { return _captchaImage; }

    void disposeVerificationCode() { _timer.stop(); }

Q_SIGNALS:
    void changed();

private:
    const Clock& _clock;
    QTimer _timer;
    QDateTime _deadline;
    int _seconds = 0;
    std::optional<QByteArray> _captchaImage;
    bool _captchaLoading = false;
};

}  // namespace tarnwick
