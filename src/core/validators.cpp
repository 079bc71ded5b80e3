#include "validators.h"

#include <QRegularExpression>

namespace tarnwick {

std::optional<Failure> ValidationResult::toFailure() const {
    if (isValid) return std::nullopt;
    return ValidationFailure(errorMessage.value_or(QString()));
}

ValidationResult Validators::validateUsername(const QString& text) {
    static const QRegularExpression lettersAndDigits(QStringLiteral("^[a-zA-Z0-9]+$"));
    if (text.isEmpty()) return ValidationResult::invalid(QStringLiteral("请输入用户名"));
    if (text.size() < 6) return ValidationResult::invalid(QStringLiteral("用户名至少需要6个字符"));
    if (text.size() > 16)
        return ValidationResult::invalid(QStringLiteral("用户名不能超过16个字符"));
    if (!lettersAndDigits.match(text).hasMatch())
        return ValidationResult::invalid(QStringLiteral("用户名只能包含字母和数字"));
    return ValidationResult::valid();
}

ValidationResult Validators::validatePassword(const QString& text) {
    if (text.isEmpty()) return ValidationResult::invalid(QStringLiteral("请输入密码"));
    if (text.size() < 6) return ValidationResult::invalid(QStringLiteral("密码至少需要6个字符"));
    return ValidationResult::valid();
}

}  // namespace tarnwick
