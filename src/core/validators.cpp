/*
 * Implements the form input rules: each rule answers ValidationResult::valid(), or invalid() with
 * the message of the first check that fails. The phone and email rules share the anonymous
 * required() helper, which pairs an emptiness check with a pattern check and builds both messages
 * from one noun. The sign-in name rule reuses the registration rule for its early checks, so both
 * forms show the same messages. toFailure() turns a failed result into a ValidationFailure for
 * callers that report errors as Failure values.
 */
#include "validators.h"

#include <QRegularExpression>

namespace tarnwick {

namespace {
// Said by more than one rule.
QString passwordTooShort() {
    return QStringLiteral("密码至少需要6个字符");
}

// Empty text gives "请输入" plus the noun, and text the rule rejects gives "请输入正确的" plus the noun;
// the emptiness test runs first, so `rule` never sees empty text.
ValidationResult required(const QString& text, const QString& noun, bool (*rule)(const QString&)) {
    if (text.isEmpty()) return ValidationResult::invalid(QStringLiteral("请输入") + noun);
    if (!rule(text)) return ValidationResult::invalid(QStringLiteral("请输入正确的") + noun);
    return ValidationResult::valid();
}
}  // namespace

// A valid result gives no failure; an invalid one without a message still yields a
// ValidationFailure, with empty text.
std::optional<Failure> ValidationResult::toFailure() const {
    if (isValid) return std::nullopt;
    return ValidationFailure(errorMessage.value_or(QString()));
}

ValidationResult Validators::validateUsername(const QString& text) {
    // Static, so the pattern is compiled once; it accepts ASCII letters and digits only, so any
    // other character, non-Latin letters included, fails the last check.
    static const QRegularExpression lettersAndDigits(QStringLiteral("^[a-zA-Z0-9]+$"));
    if (text.isEmpty()) return ValidationResult::invalid(QStringLiteral("请输入用户名"));
    // Lengths are QString::size(), counted in UTF-16 code units; with the checks in this order, a
    // 20-character name that contains a space reports the length, not the characters.
    if (text.size() < 6) return ValidationResult::invalid(QStringLiteral("用户名至少需要6个字符"));
    if (text.size() > 16)
        return ValidationResult::invalid(QStringLiteral("用户名不能超过16个字符"));
    if (!lettersAndDigits.match(text).hasMatch())
        return ValidationResult::invalid(QStringLiteral("用户名只能包含字母和数字"));
    return ValidationResult::valid();
}

ValidationResult Validators::validatePassword(const QString& text) {
    if (text.isEmpty()) return ValidationResult::invalid(QStringLiteral("请输入密码"));
    if (text.size() < 6) return ValidationResult::invalid(passwordTooShort());
    return ValidationResult::valid();
}

ValidationResult Validators::validateSignInUsername(const QString& text) {
    // Only the first two checks of the registration rule; the service judges the rest.
    if (text.size() < 6) return validateUsername(text);
    return ValidationResult::valid();
}

ValidationResult Validators::validateSignInPassword(const QString& text) {
    if (text.isEmpty()) return ValidationResult::invalid(QStringLiteral("请输入密码"));
    return ValidationResult::valid();
}

ValidationResult Validators::validateNewPassword(const QString& text) {
    if (text.isEmpty()) return ValidationResult::invalid(QStringLiteral("请输入新密码"));
    if (text.size() < 6) return ValidationResult::invalid(passwordTooShort());
    return ValidationResult::valid();
}

ValidationResult Validators::validateConfirmation(const QString& password,
                                                  const QString& confirmation) {
    // Emptiness is reported before the mismatch, and `password` itself is not checked here.
    if (confirmation.isEmpty())
        return ValidationResult::invalid(QStringLiteral("请再次输入新密码"));
    if (confirmation != password)
        return ValidationResult::invalid(QStringLiteral("两次输入的密码不一致"));
    return ValidationResult::valid();
}

bool Validators::isPhone(const QString& text) {
    // For example "13812345678" matches, while "12812345678" fails on its second digit, and a
    // 12-digit number fails the anchored length.
    static const QRegularExpression rule(QStringLiteral("^1[3-9]\\d{9}$"));
    return rule.match(text).hasMatch();
}

bool Validators::isEmail(const QString& text) {
    static const QRegularExpression rule(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return rule.match(text).hasMatch();
}

ValidationResult Validators::validatePhone(const QString& text) {
    return required(text, QStringLiteral("手机号"), &Validators::isPhone);
}

ValidationResult Validators::validateEmail(const QString& text, EmailNoun noun) {
    return required(
        text, noun == EmailNoun::mailAddress ? QStringLiteral("邮箱地址") : QStringLiteral("邮箱"),
        &Validators::isEmail);
}

ValidationResult Validators::validateCaptchaAnswer(const QString& text) {
    if (text.isEmpty()) return ValidationResult::invalid(QStringLiteral("请输入图形验证码"));
    return ValidationResult::valid();
}

ValidationResult Validators::validateCode(const QString& text) {
    if (text.isEmpty()) return ValidationResult::invalid(QStringLiteral("请输入验证码"));
    // Only the length is compared with codeLength (6): "12345" gives the length message, and
    // "abcdef" passes.
    if (text.size() != codeLength)
        return ValidationResult::invalid(QStringLiteral("验证码长度不正确"));
    return ValidationResult::valid();
}

}  // namespace tarnwick
