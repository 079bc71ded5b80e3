/*
 * Adds a point for each length threshold and each character class, then maps the sum to a level
 * and a label. An empty password gets level 0 and no label.
 */
#include "password_strength.h"

#include <QRegularExpression>

namespace tarnwick {

PasswordStrength PasswordStrengthCalculator::calculate(const QString& password) {
    if (password.isEmpty()) return {0, QString()};
    static const QRegularExpression letter(QStringLiteral("[a-zA-Z]"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    static const QRegularExpression other(QStringLiteral("[^a-zA-Z0-9]"));
    int score = 0;
    if (password.size() >= 6) ++score;
    if (password.size() >= 10) ++score;
    if (password.contains(letter)) ++score;
    if (password.contains(digit)) ++score;
    if (password.contains(other)) ++score;
    // Example: "abc123" scores length 6, a letter and a digit: 3, so medium.
    if (score <= 2) return {1, QStringLiteral("弱")};
    if (score == 3) return {2, QStringLiteral("中")};
    return {3, QStringLiteral("强")};
}

}  // namespace tarnwick
