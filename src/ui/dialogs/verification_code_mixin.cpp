/*
 * Holds the resend countdown and the captcha state for the code dialogs and emits changed after
 * every change, so a dialog can redraw by reading the getters. A dialog calls startCountdown after
 * a send, and the one-second timer then calls tick until the seconds reach zero.
 */
#include "dialogs/verification_code_mixin.h"

#include <QImage>
#include <QtMath>

namespace tarnwick {

VerificationCodeMixin::VerificationCodeMixin(const Clock& clock, QObject* parent)
    : QObject(parent), _clock(clock) {
    _timer.setInterval(1000);
    connect(&_timer, &QTimer::timeout, this, &VerificationCodeMixin::tick);
}

void VerificationCodeMixin::startCountdown() {
    _timer.stop();
    _deadline = _clock.now().addSecs(60);
    _seconds = 60;
    _timer.start();
    Q_EMIT changed();
}

void VerificationCodeMixin::cancelCountdown() {
    _timer.stop();
    _seconds = 0;
    Q_EMIT changed();
}

void VerificationCodeMixin::tick() {
    const qint64 left = _clock.now().msecsTo(_deadline);
    // Rounds up, so 59 200 ms left reads 60 and 1 500 ms reads 2. The value reaches 0 only once
    // the deadline has been reached or passed.
    _seconds = left <= 0 ? 0 : static_cast<int>(qCeil(left / 1000.0));
    if (_seconds <= 0) _timer.stop();
    Q_EMIT changed();
}

void VerificationCodeMixin::setCaptchaLoading() {
    _captchaLoading = true;
    Q_EMIT changed();
}

void VerificationCodeMixin::setCaptchaImage(std::optional<QByteArray> bytes) {
    if (bytes && QImage::fromData(*bytes).isNull()) bytes.reset();
    _captchaImage = std::move(bytes);
    // Cleared even when the bytes failed to decode, so a bad image still ends the loading state.
    _captchaLoading = false;
    Q_EMIT changed();
}

}  // namespace tarnwick
