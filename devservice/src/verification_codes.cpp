/*
 * Keeps captchas and one-time codes in memory, keyed by captcha id or by target phone or address,
 * and prints every answer and code on stdout instead of delivering it. A captcha is spent by any
 * takeCaptcha on its id, right or wrong; a code is spent only by a successful take. send checks
 * its limits in a fixed order.
 */
#include "verification_codes.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>

namespace devservice {

namespace {
QString randomDigits(int n) {
    QString out;
    for (int i = 0; i < n; ++i) out += QChar(u'0' + QRandomGenerator::system()->bounded(10));
    return out;
}

QString randomId() {
    QByteArray b(12, Qt::Uninitialized);
    for (char& c : b) c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(b.toHex());
}
}  // namespace

QString VerificationCodes::newCaptcha(qint64 expiresAt, QString* answer) {
    const QString id = randomId();
    *answer = randomDigits(4);
    _captchas.insert(id, {*answer, expiresAt});
    // Like the codes: a person or a script can answer without reading the image.
    std::printf("[captcha] %s %s\n", qPrintable(id), qPrintable(*answer));
    std::fflush(stdout);
    return id;
}

bool VerificationCodes::takeCaptcha(const QString& id, const QString& answer, qint64 now) {
    auto it = _captchas.find(id);
    if (it == _captchas.end()) return false;
    const bool good = it->second > now && it->first == answer.trimmed();
    // Erased whatever the result, so a wrong answer spends the captcha.
    _captchas.erase(it);
    return good;
}

std::optional<VerificationCodes::Refusal> VerificationCodes::send(const QString& target,
                                                                  bool isPhone,
                                                                  const QString& purpose,
                                                                  qint64 now) {
    while (!_sendRequests.empty() && _sendRequests.front() <= now - 60) _sendRequests.pop_front();
    // Times older than 60 seconds were just dropped; with 30 requests left across all targets, the
    // request is refused with 4302.
    if (int(_sendRequests.size()) >= kRequestsPerMinuteLimit)
        return Refusal{4302, QStringLiteral("请求过于频繁，请稍后再试")};
    // After a send at t=100, the same target is refused until t=160, when now - 100 reaches
    // kResendInterval.
    if (_lastSent.contains(target) && now - _lastSent.value(target) < kResendInterval)
        return Refusal{4201, QStringLiteral("发送频率过高，请稍后再试")};
    if (isPhone) {
        QList<qint64>& times = _phoneSends[target];
        times.erase(std::remove_if(times.begin(), times.end(),
                                   [now](qint64 t) { return t <= now - 86400; }),
                    times.end());
        if (times.size() >= kPhoneDailyLimit)
            return Refusal{4304, QStringLiteral("该手机号今日发送次数已达上限")};
        const auto lastHour =
            std::count_if(times.begin(), times.end(), [now](qint64 t) { return t > now - 3600; });
        if (lastHour >= kPhoneHourlyLimit)
            return Refusal{4303, QStringLiteral("该手机号发送过于频繁，请稍后再试")};
        // Each time is recorded only after every check before it passed, so a refused request
        // counts toward no limit.
        times.push_back(now);
    }
    _sendRequests.push_back(now);
    _lastSent[target] = now;
    const QString code = randomDigits(6);
    _codes[target] = {code, now + kCodeLifetime, purpose};
    std::printf("[%s] %s %s\n", isPhone ? "sms" : "mail", qPrintable(target), qPrintable(code));
    std::fflush(stdout);
    return std::nullopt;
}

bool VerificationCodes::take(const QString& target, const QString& code, const QString& purpose,
                             qint64 now) {
    auto it = _codes.find(target);
    // A wrong purpose, an expired code or a wrong code returns false and leaves the code stored,
    // so a retry with the right code still works until expiry.
    if (it == _codes.end() || it->purpose != purpose || it->expiresAt <= now ||
        it->code != code.trimmed())
        return false;
    _codes.erase(it);
    return true;
}

}  // namespace devservice
